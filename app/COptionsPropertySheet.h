#pragma once
// COptionsPropertySheet: the modal "Options" sheet. Four pages, in this order, which is also
// the numbering of the OptActivePage item:
//   0 "User interface"  COptionsPropertyPage1
//   1 "File"            COptionsPropertyPage4
//   2 "Misc"            COptionsPropertyPage2
//   3 "Advanced"        COptionsPropertyPage3
// Buttons OK and Cancel; there is no Apply.
//
// The sheet opens at the page OptActivePage names (a number outside 0..3 opens the first).
// Nothing is stored before OK. Leaving a page, or OK, validates the page that shows; a
// refusal (warning through MessageBoxes) keeps the sheet open on that page. OK then stores
// the items of every page that was shown at least once (each item set and written to the
// settings file at once) and closes with kIdOk. However the sheet closes (OK, Cancel,
// Escape, the close button), the number of the page showing is written to OptActivePage.
//
// After kIdOk the caller applies the new values: ApplyPriorities (app/Priorities.h) and the
// main window's ApplySettings.
//
// User-interface thread only. `settings` may be null (then the pages load and store
// nothing); `boxes` must outlive the sheet.

#include <QDialog>
#include <array>

#include "app/InputDeviceList.h"

class QPushButton;
class QTabWidget;

namespace tw {

class CSettings;
class COptionsPageBase;
class COptionsPropertyPage1;
class COptionsPropertyPage2;
class COptionsPropertyPage3;
class COptionsPropertyPage4;
class MessageBoxes;

class COptionsPropertySheet : public QDialog {
    Q_OBJECT

public:
    // The results of DoModal (the classic dialog answer codes).
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    static constexpr int kPageCount = 4;
    static constexpr int kUserInterfacePage = 0;
    static constexpr int kFilePage = 1;
    static constexpr int kMiscPage = 2;
    static constexpr int kAdvancedPage = 3;

    static constexpr unsigned kCaptionId = 106;

    // `devices` lists the input devices for the Misc page.
    COptionsPropertySheet(CSettings* settings, MessageBoxes& boxes, InputDeviceList devices,
                          QWidget* parent = nullptr);
    ~COptionsPropertySheet() override;

    // Shows the sheet modally; kIdOk or kIdCancel.
    int DoModal();
    // The result of the last close (kIdOk or kIdCancel), for a sheet shown with open().
    int Result() const;

    COptionsPageBase* Page(int index) const;
    COptionsPropertyPage1* UserInterfacePage() const { return userInterface_; }
    COptionsPropertyPage4* FilePage() const { return file_; }
    COptionsPropertyPage2* MiscPage() const { return misc_; }
    COptionsPropertyPage3* AdvancedPage() const { return advanced_; }

    // The index of the page showing.
    int ActiveIndex() const;
    // Switches pages as a click on the tab does (the page being left is validated first);
    // false when the switch was refused or the index names no page.
    bool SetActivePage(int index);

    QTabWidget* Tabs() const { return tabs_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();
    void OnCurrentChanged(int index);

    CSettings* settings_;
    COptionsPropertyPage1* userInterface_;
    COptionsPropertyPage4* file_;
    COptionsPropertyPage2* misc_;
    COptionsPropertyPage3* advanced_;
    std::array<COptionsPageBase*, kPageCount> pages_{};
    QTabWidget* tabs_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    int activeIndex_ = 0;     // the page that was showing before a tab change
    bool switching_ = false;  // inside a page change made by the sheet itself
};

}  // namespace tw

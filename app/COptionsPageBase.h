#pragma once
// COptionsPageBase: what the four pages of the options sheet have in common. A page shows
// some items of the settings record in the controls of its dialog template; it holds one
// member per item, moves them between the record and the members (LoadValues, StoreValues)
// and between the members and the controls (data exchange, RefreshControls).
//
// Life of a page inside one run of the sheet:
//  * OnInitPage, the first time the page is shown: the page's own control set-up (ranges,
//    typing limits), then LoadValues(current) and, when that succeeded, RefreshControls.
//  * Default button (control 1135): LoadValues(default) and RefreshControls. Defaults reach
//    only the controls; they are stored by a later OK.
//  * OnKillActive, when the page is left or OK is pressed while it shows: the data exchange
//    copies the controls into the members and validates them. A refusal has shown a warning
//    and put the focus on the field; the sheet then stays on the page.
//  * OnOK, for a page that was shown at least once: StoreValues sets every item of the page
//    in the record and writes it to the settings file, item by item.
//
// Without a settings record a page loads and stores nothing and its Default button does
// nothing.
//
// User-interface thread only.

#include <QWidget>
#include <map>
#include <string>

class QButtonGroup;
class QLineEdit;

namespace tw {

class CSettings;
class DataExchange;
class MessageBoxes;
struct DialogTemplate;

class COptionsPageBase : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultButtonId = 1135;

    // Builds the page's controls from the dialog template `templateId` (laid out in dialog
    // units of the page's font). `settings` may be null. `boxes` shows the validation
    // warnings and must outlive the page.
    COptionsPageBase(unsigned templateId, CSettings* settings, MessageBoxes& boxes,
                     QWidget* parent = nullptr);
    ~COptionsPageBase() override;

    unsigned TemplateId() const { return templateId_; }
    // The page's caption: its tab title in the sheet.
    QString Title() const;

    // The control with this template id, or null.
    QWidget* Control(int id) const;
    template <class Widget>
    Widget* ControlAs(int id) const {
        return qobject_cast<Widget*>(Control(id));
    }
    // The radio buttons of the group that starts with control `firstId`; their ids in the
    // group are their indices.
    QButtonGroup* RadioGroup(int firstId) const;

    bool WasShown() const { return initialised_; }

    // The sheet's calls (see above). OnInitPage does something only the first time.
    void OnInitPage();
    bool OnKillActive();
    void OnOK();
    void OnDefault();

    // Data exchange over every control of the page: false when a validation refused a value.
    bool UpdateData(bool saveAndValidate);

    // 0, or -1 without a settings record.
    virtual int StoreValues() = 0;
    // Current values, or the defaults with `wantDefault`; 0, or -1 without a settings record.
    virtual int LoadValues(bool wantDefault) = 0;
    // The members into the controls, plus the page's own steps. 0.
    virtual int RefreshControls();

protected:
    // The page's own control set-up, before its values are first loaded.
    virtual void SetUpControls() {}
    // Exchanges every member with its control; false as soon as a validation refuses.
    virtual bool DoDataExchange(DataExchange& dx) = 0;

    CSettings* Settings() const { return settings_; }

    // CSettings access for LoadValues and StoreValues.
    void LoadInt(int item, int& member, bool wantDefault) const;
    void LoadText(int item, std::string& member, bool wantDefault) const;
    // Sets the item in memory, then writes it to the settings file.
    void StoreInt(int item, int value);
    void StoreText(int item, const std::string& value);

    // Typing in `edit` is limited to maxChars characters. A longer text put there by the data
    // exchange stays whole (typing cannot make it longer) until it is shortened.
    static void LimitTyping(QLineEdit* edit, int maxChars);

private:
    void BuildControls(const DialogTemplate& dialog);

    unsigned templateId_;
    CSettings* settings_;
    MessageBoxes& boxes_;
    bool initialised_ = false;
    std::map<int, QWidget*> controls_;
    std::map<int, QButtonGroup*> radioGroups_;
};

}  // namespace tw

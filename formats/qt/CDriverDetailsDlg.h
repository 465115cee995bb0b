#pragma once
// The "Codec Details" window (template 133): icon 1139 (icon 128 until the driver gives
// one; our drivers have none), the read-only text 1140 (DriverDetailsText), the button 1141
// "&About this driver", OK, and a hidden Cancel. Created without a parent window.
// User-interface thread only.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tw {

class COutputFormat;

class CDriverDetailsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 133;
    static constexpr int kIconId = 1139;
    static constexpr int kTextId = 1140;
    static constexpr int kAboutId = 1141;
    static constexpr int kOkId = 1;      // IDOK
    static constexpr int kCancelId = 2;  // IDCANCEL

    explicit CDriverDetailsDlg(COutputFormat* thread);

    // The window run modally, only when the driver's details can be read (silently);
    // otherwise kCancelId at once, without a window.
    static int ShowDriverDetails(COutputFormat* thread);

    // The control with this id (nullptr when there is none).
    QWidget* Control(int id) const;
    // The text of control 1140 with its CR LF line ends.
    const QString& DetailsText() const { return text_; }

private:
    void OnAbout();

    COutputFormat* thread_;
    QLabel* icon_ = nullptr;
    QPlainTextEdit* textBox_ = nullptr;
    QPushButton* about_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString text_;
};

}  // namespace tw

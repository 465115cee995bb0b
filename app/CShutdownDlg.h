#pragma once
// The countdown window ("Shut down", template 110) shown before the system action of an
// automatic exit: 15 seconds to cancel the action or to carry it out at once; when the count
// has run out the action is carried out. Cancel is the default button, so Enter cancels.
//
// Modes: 1 log off, 2 restart, 3 shut down, 4 power off. Another mode shows the
// wrong-parameter message when the object is made, and exec() then ends at once with -1.
// exec() returns Accepted after OK or the timeout (the action was asked for), Rejected after
// Cancel, Escape or the close box (nothing was done).
// User-interface thread only; `power` and `boxes` must outlive the window.

#include <QDialog>
#include <QTimer>
#include <map>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tw {

class MessageBoxes;
class PowerControl;

class CShutdownDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 110;
    static constexpr int kTotalSeconds = 15;
    // Control ids of the template.
    static constexpr int kCountId = 1004;
    static constexpr int kActionId = 1183;
    static constexpr int kBarId = 1006;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    static const char* const kWrongParameterText;

    CShutdownDlg(int mode, PowerControl& power, MessageBoxes& boxes, QWidget* parent = nullptr);
    ~CShutdownDlg() override;

    int exec() override;

    int Failed() const { return failed_; }
    int Mode() const { return mode_; }
    int RemainingSeconds() const { return remainingSeconds_; }
    const std::string& ActionText() const { return actionText_; }
    // The control with this template id, or null.
    QWidget* Control(int id) const;

    // The countdown's tick period; 1000 ms unless a test wants it shorter. Takes effect when
    // the window is shown.
    void SetTickIntervalMs(int periodMs) { tickIntervalMs_ = periodMs; }

    // One tick of the countdown, as the timer delivers it while the window is shown.
    void Tick();

    // What OK does: the system action (once per window), then the window closes with OK.
    void OnOK();

    // The system action of the mode: see PerformExitAction.
    int PerformExitAction();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    PowerControl& power_;
    const int mode_;
    int failed_ = 0;
    int remainingSeconds_ = kTotalSeconds;
    std::string actionText_;
    bool acted_ = false;  // PerformExitAction has run
    int tickIntervalMs_ = 1000;
    QTimer timer_;
    QLabel* count_ = nullptr;
    QLabel* action_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::map<int, QWidget*> controls_;
};

}  // namespace tw

/*
 * A timer drives the countdown: showing the window starts it, each tick lowers the count and
 * advances the bar, and the tick after zero takes the same path as a click on OK. That path asks
 * for the system action and then accepts. OK and Cancel both close through done, which stops the
 * timer. For an unknown mode the constructor sets failed_, and exec and showEvent test it before
 * any counting starts.
 */
#include "app/CShutdownDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/DialogPlacement.h"
#include "app/ExitAction.h"
#include "platform/prompt/MessageBoxes.h"
#include "resources/StringTable.h"
#include "ui/DialogFontUnits.h"

namespace tw {

const char* const CShutdownDlg::kWrongParameterText =
    "Wrong parameter\nCorrect parameter is one form following:\nLOGOFF\nREBOOT\nSHUTDOWN\nPOWEROFF";

namespace {
// The action texts of the modes 1 to 4.
constexpr unsigned kActionTextIds[] = {1133, 1134, 1135, 1136};
}  // namespace

CShutdownDlg::CShutdownDlg(int mode, PowerControl& power, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), power_(power), mode_(mode) {
    if (mode >= 1 && mode <= 4) {
        // Modes count from 1 and the array from 0: mode 3 takes index 2, text 1135.
        actionText_ = LoadString(kActionTextIds[mode - 1]);
    } else {
        boxes.Ask("", kWrongParameterText, MsgIcon::None, MsgButtons::Ok);
        // Construction goes on with an empty action text, so the control pointers are valid even
        // in a failed window.
        failed_ = -1;
    }

    setWindowTitle(QStringLiteral("Shut down"));
    const DialogUnits du = DialogUnitsOf(font());
    setFixedSize(DialogPixelSize(du, 175, 66));

    count_ = new QLabel(QString::number(remainingSeconds_), this);
    PlaceControl(*count_, du, 57, 7, 11, 8);
    auto* label = new QLabel(QStringLiteral("seconds to"), this);
    PlaceControl(*label, du, 73, 7, 50, 8);
    action_ = new QLabel(QString::fromStdString(actionText_), this);
    action_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlaceControl(*action_, du, 7, 16, 161, 8);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setRange(0, kTotalSeconds);
    bar_->setValue(0);
    PlaceControl(*bar_, du, 31, 27, 108, 11);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    PlaceControl(*ok_, du, 31, 45, 50, 14);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    PlaceControl(*cancel_, du, 90, 45, 50, 14);
    // Enter must never carry out the action: OK is pressed only by a click, its mnemonic or
    // the space bar, and Enter always reaches the default button, Cancel.
    ok_->setAutoDefault(false);
    cancel_->setDefault(true);
    setTabOrder(cancel_, ok_);

    controls_ = {{kCountId, count_},
                 {kActionId, action_},
                 {kBarId, bar_},
                 {kOkId, ok_},
                 {kCancelId, cancel_}};

    connect(ok_, &QPushButton::clicked, this, &CShutdownDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(&timer_, &QTimer::timeout, this, &CShutdownDlg::Tick);
}

CShutdownDlg::~CShutdownDlg() { timer_.stop(); }

int CShutdownDlg::exec() {
    // Leaving before QDialog::exec means the window is not shown; -1 is distinct from both
    // Accepted (1) and Rejected (0).
    if (failed_ != 0) return -1;
    return QDialog::exec();
}

QWidget* CShutdownDlg::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CShutdownDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The close is queued for the event loop because the window is still in the middle of being
    // shown.
    if (failed_ != 0) {
        // Shown some other way than exec(): end at once, as exec() does.
        QTimer::singleShot(0, this, [this] { done(-1); });
        return;
    }
    bar_->setRange(0, kTotalSeconds);
    // Computed from the count, so a window shown again with 12 seconds left starts its bar at 3.
    bar_->setValue(kTotalSeconds - remainingSeconds_);
    // With the focus here the space bar cancels too, until the user moves to OK.
    cancel_->setFocus();
    timer_.start(tickIntervalMs_);
}

// Zero stays visible for one whole tick: ticks 1 to 15 bring the count from 15 to 0 and tick 16
// acts, about 16 seconds after showing at the default period.
void CShutdownDlg::Tick() {
    if (remainingSeconds_ > 0) {
        --remainingSeconds_;
        bar_->setValue(kTotalSeconds - remainingSeconds_);
        count_->setText(QString::asprintf("%i", remainingSeconds_));
    } else {
        OnOK();
    }
}

void CShutdownDlg::OnOK() {
    timer_.stop();
    PerformExitAction();
    accept();
}

int CShutdownDlg::PerformExitAction() {
    // A second OK (a tick already queued, a double click) must not ask the system again.
    if (acted_) return 0;
    // Set before the call, so that a call arriving while the request is running is also turned
    // away.
    acted_ = true;
    // The qualifier picks the free function; the bare name would find this method.
    return tw::PerformExitAction(mode_, power_);
}

// Stopping here as well covers Cancel and Escape, after which a further tick must not lead to the
// action.
void CShutdownDlg::done(int result) {
    timer_.stop();
    QDialog::done(result);
}

}  // namespace tw

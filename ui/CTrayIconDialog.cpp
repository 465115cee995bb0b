#include "ui/CTrayIconDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "resources/PictureIds.h"
#include "resources/StringTable.h"
#include "resources/pictures/Pictures.h"
#include "ui/FileNameText.h"
#include "ui/PopupMenuBuilder.h"

namespace tw {

int CTrayIconDialog::TrayMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return kTrayLeftUp;
        case QSystemTrayIcon::DoubleClick:
            return kTrayLeftDouble;
        case QSystemTrayIcon::Context:
            return kTrayRightUp;
        case QSystemTrayIcon::MiddleClick:
            return kTrayMiddleUp;
        default:
            return 0;
    }
}

CTrayIconDialog::CTrayIconDialog(QWidget* parent) : QDialog(parent) {
    setAcceptDrops(true);
    // Keys and drops are looked at before the window's controls get them; only events for
    // this window pass the filter's first test, so other windows (About, message boxes, the
    // menus themselves) keep their own Escape and F1.
    qApp->installEventFilter(this);
}

CTrayIconDialog::~CTrayIconDialog() {
    qApp->removeEventFilter(this);
    icons_.clear();
}

// ---- Notification icons -------------------------------------------------------------------

bool CTrayIconDialog::SystemTrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CTrayIconDialog::AddTrayIcon(int id, const QIcon& icon, const QString& tip) {
    if (icons_.count(id) != 0 || !SystemTrayAvailable()) return false;
    auto trayIcon = std::make_unique<QSystemTrayIcon>(icon, this);
    trayIcon->setToolTip(tip.left(kMaxTipChars));
    connect(trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this, id](QSystemTrayIcon::ActivationReason reason) {
                if (const int message = TrayMessageFor(reason); message != 0)
                    OnTrayNotify(id, message);
            });
    trayIcon->show();
    icons_.emplace(id, std::move(trayIcon));
    return true;
}

bool CTrayIconDialog::ModifyTrayIcon(int id, const QIcon& icon, const QString& tip) {
    const auto it = icons_.find(id);
    if (it == icons_.end()) return false;
    if (!icon.isNull()) it->second->setIcon(icon);
    if (!tip.isNull()) it->second->setToolTip(tip.left(kMaxTipChars));
    return true;
}

bool CTrayIconDialog::DeleteTrayIcon(int id) {
    const auto it = icons_.find(id);
    if (it == icons_.end()) return false;
    it->second->hide();
    icons_.erase(it);
    if (id == kTrayIconId && hiddenInTray_) RestoreFromTray();  // never strand a hidden window
    return true;
}

bool CTrayIconDialog::HasTrayIcon(int id) const { return icons_.count(id) != 0; }

QSystemTrayIcon* CTrayIconDialog::TrayIcon(int id) const {
    const auto it = icons_.find(id);
    return it != icons_.end() ? it->second.get() : nullptr;
}

// ---- Tray mode ----------------------------------------------------------------------------

void CTrayIconDialog::ApplyTrayMode(int trayMode) {
    trayMode_ = trayMode;
    if (trayMode == 0) {
        if (!initialised_) return;
        if (hiddenInTray_) {
            // Back to a task-bar button; a minimised window stays minimised.
            hiddenInTray_ = false;
            setVisible(true);
        }
        DeleteTrayIcon(kTrayIconId);
        return;
    }
    if (trayMode != 1 && trayMode != 2) return;
    // Already there (every OK of the options runs this): the add fails and that is fine.
    AddTrayIcon(kTrayIconId, picture::LoadIcon(picture::kTrayIcon),
                QString::fromStdString(LoadString(kIdsTrayTip)));
    if (trayMode == 2 && hiddenInTray_) {
        hiddenInTray_ = false;
        setVisible(true);
    }
    SetTrayIcon(false);
}

void CTrayIconDialog::SetTrayIcon(bool recording) {
    if (trayMode_ == 0) return;
    trayRecordingImage_ = recording;
    ModifyTrayIcon(kTrayIconId,
                   picture::LoadIcon(recording ? picture::kTrayIconRecording : picture::kTrayIcon),
                   QString::fromStdString(LoadString(kIdsTrayTip)));
}

void CTrayIconDialog::RestoreFromTray() {
    hiddenInTray_ = false;
    showNormal();
    raise();
    activateWindow();
}

void CTrayIconDialog::MinimiseToTray() {
    // Only where the icon can bring the window back: without it the window stays minimised
    // with its task-bar button, as in tray mode 0.
    if (!initialised_ || trayMode_ != 1 || !HasTrayIcon(kTrayIconId) || !isMinimized()) return;
    hiddenInTray_ = true;
    // QWidget's own hide: QDialog's would also end a running exec() (where a test or a
    // caller runs the window that way).
    QWidget::setVisible(false);  // NOLINT(bugprone-parent-virtual-call): see above
}

void CTrayIconDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown minimised (started minimised, then run): into the tray at once in mode 1.
    if (initialised_ && trayMode_ == 1 && isMinimized())
        QTimer::singleShot(0, this, [this] { MinimiseToTray(); });
}

void CTrayIconDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !initialised_ || trayMode_ != 1) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        // Hiding from inside the state change confuses some window managers: do it once the
        // change has been handled.
        QTimer::singleShot(0, this, [this] { MinimiseToTray(); });
    } else if ((change->oldState() & Qt::WindowMinimized) != 0) {
        raise();
        activateWindow();
    }
}

void CTrayIconDialog::OnTrayNotify(int id, int mouseMessage) {
    lastTrayIconId_ = id;
    emit trayNotified(id, mouseMessage);
    switch (mouseMessage) {
        case kTrayLeftDown:
        case kTrayLeftUp:
        case kTrayLeftDouble:
            RestoreFromTray();
            break;
        case kTrayRightUp:
            // As a right-button release on the window: a context request at the cursor, handled
            // after the icon's own signal has returned. The window counts as inactive here.
            QTimer::singleShot(0, this, [this] { ShowPopupMenu(QCursor::pos(), false); });
            break;
        default:
            break;  // moves, other right and middle button messages: nothing to do
    }
}

// ---- Popup menus --------------------------------------------------------------------------

RecordingMenuState CTrayIconDialog::PopupMenuState() const { return {}; }

void CTrayIconDialog::OnMenuCommand(int) {}

void CTrayIconDialog::OnHelp() {}

void CTrayIconDialog::OnDropFile(const QString&) {}

std::unique_ptr<QMenu> CTrayIconDialog::BuildPopupMenu(bool active) {
    return tw::BuildPopupMenu(PopupMenuItems(PopupMenuFor(active), PopupMenuState()), window());
}

void CTrayIconDialog::ShowPopupMenu(const QPoint& globalPos) {
    ShowPopupMenu(globalPos, QApplication::activeWindow() == window());
}

void CTrayIconDialog::ShowPopupMenu(const QPoint& globalPos, bool active) {
    const std::unique_ptr<QMenu> menu = BuildPopupMenu(active);
    const int command = TrackPopupMenu(*menu, globalPos);
    if (command == kCmdSeparator) return;
    OnMenuCommand(command);
    emit menuCommand(command);
}

QPoint CTrayIconDialog::KeyboardMenuPoint() const {
    return mapToGlobal(contentsRect().topLeft() + QPoint(5, 5));
}

void CTrayIconDialog::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    ShowPopupMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                              : KeyboardMenuPoint());
}

void CTrayIconDialog::accept() {}

int CTrayIconDialog::RunModeless() {
    setWindowModality(Qt::NonModal);
    QEventLoop loop;
    bool ended = false;
    int result = QDialog::Rejected;
    const QMetaObject::Connection connection =
        connect(this, &QDialog::finished, &loop, [&](int finishedResult) {
            ended = true;
            result = finishedResult;
            loop.quit();
        });
    show();
    // A window that ended while it was being shown never starts the loop: its quit would be
    // lost before exec().
    if (!ended) loop.exec(QEventLoop::DialogExec);
    disconnect(connection);
    return result;
}

// ---- Keys and drops -----------------------------------------------------------------------

QString CTrayIconDialog::FirstDroppedLocalFile(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            // From the link's bytes: a name that is not UTF-8 survives (FileNameText.h).
            const std::string path = LocalFileOfUrl(url);
            if (!path.empty()) return FileNameToText(path);
        }
    }
    return {};
}

bool CTrayIconDialog::BelongsToThisWindow(QObject* object) const {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && widget->window() == this;
}

bool CTrayIconDialog::HandleKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) return true;
    if (key == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier) != 0) {
        ShowPopupMenu(KeyboardMenuPoint());
        return true;
    }
    if (key == Qt::Key_F1 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        OnHelp();
        emit helpRequested();
        return true;
    }
    return false;
}

bool CTrayIconDialog::HandleDrag(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    const QString path =
        data != nullptr && data->hasUrls() ? FirstDroppedLocalFile(data->urls()) : QString();
    if (path.isEmpty()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        OnDropFile(path);
        emit fileDropped(path);
    }
    return true;
}

bool CTrayIconDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (BelongsToThisWindow(watched) && HandleKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // The whole window takes files, the name field (also disabled) included, so a
            // drop never ends up as text in a control.
            if (BelongsToThisWindow(watched)) return HandleDrag(event);
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tw

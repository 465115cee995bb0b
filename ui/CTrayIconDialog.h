#pragma once
// The base of the main window: everything that deals with the desktop around it.
//
// - Notification icons over QSystemTrayIcon, by identifier (the main window uses 1145 with
//   pictures 149 and 150 and tip string 1). Every icon call returns its success; without a
//   notification area (no tray host on the desktop, or the offscreen platform) the calls fail
//   and do nothing, and the window then behaves as in tray mode 0.
// - The tray mode (the ViewTapewiseIn setting): 0 task bar only, 1 notification area only
//   (a minimised window leaves the task bar and the icon brings it back), 2 both.
// - The icon's callbacks as the mouse messages of the notification area (OnTrayNotify): a left
//   click restores the window, a right click opens the recording menu (151).
// - The popup menus: 105 when the window is active, 151 otherwise (ui/PopupMenus.h), at the
//   mouse for a context click, at the window's top-left corner + 5 pixels for Shift+F10 and
//   the menu key. The chosen command goes to OnMenuCommand.
// - Keys, looked at before any control of the window sees them: Escape is consumed (it never
//   closes the window), Shift+F10 opens the popup menu, F1 calls OnHelp. OK does nothing.
// - Files dropped anywhere on the window, also on disabled controls while recording: the first
//   local file's full path goes to OnDropFile; the other files are ignored.
//
// A derived window overrides PopupMenuState, OnMenuCommand, OnHelp and OnDropFile, calls
// ApplyTrayMode from its settings, SetTrayIcon from its state display and MarkInitialised as
// the last step of its initialisation.
//
// User-interface thread only.

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <QUrl>
#include <map>
#include <memory>

#include "resources/StringIds.h"
#include "ui/PopupMenus.h"

class QMenu;

namespace tw {

class CTrayIconDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTrayIconId = 1145;
    static constexpr unsigned kIdsTrayTip = kIdsProductName;
    static constexpr int kMaxTipChars = 127;

    // The mouse messages of the notification callback.
    enum TrayMessage : int {
        kTrayMouseMove = 512,
        kTrayLeftDown = 513,
        kTrayLeftUp = 514,
        kTrayLeftDouble = 515,
        kTrayRightDown = 516,
        kTrayRightUp = 517,
        kTrayRightDouble = 518,
        kTrayMiddleDown = 519,
        kTrayMiddleUp = 520,
        kTrayMiddleDouble = 521,
    };
    // The message a QSystemTrayIcon activation stands for (0 for none).
    static int TrayMessageFor(QSystemTrayIcon::ActivationReason reason);

    explicit CTrayIconDialog(QWidget* parent = nullptr);
    // Removes every icon the window still has.
    ~CTrayIconDialog() override;

    // Adds icon `id` with the image and the tip (cut to 127 characters). Fails when there is
    // no notification area or the icon is there already.
    bool AddTrayIcon(int id, const QIcon& icon, const QString& tip);
    // Changes the image when `icon` is not null and the tip when `tip` is not null. Fails when
    // the icon is not there.
    bool ModifyTrayIcon(int id, const QIcon& icon, const QString& tip = QString());
    // Removes the icon; fails when it is not there.
    bool DeleteTrayIcon(int id);
    bool HasTrayIcon(int id) const;
    // The icon object, or null (for tests and for showing messages at the icon).
    QSystemTrayIcon* TrayIcon(int id) const;
    // The identifier of the icon that sent the last callback (0 before the first).
    int LastTrayIconId() const { return lastTrayIconId_; }

    // Takes the tray mode and applies it: 0 removes icon 1145 and gives the window back its
    // task-bar button (only once the window is initialised; at start-up it has it already);
    // 1 and 2 add icon 1145 (an icon already there stays) and show the normal image; any
    // other value changes nothing but is kept.
    void ApplyTrayMode(int trayMode);
    int TrayMode() const { return trayMode_; }
    // The normal (false) or recording (true) image of icon 1145 with tip string 1; only in
    // tray modes other than 0. The flashing of the state display calls it once per step.
    void SetTrayIcon(bool recording);
    // The image last asked for in a tray mode other than 0: true for the recording image.
    bool TrayShowsRecording() const { return trayRecordingImage_; }
    // True while the window is minimised into the notification area (tray mode 1).
    bool HiddenInTray() const { return hiddenInTray_; }
    // Brings the window back from the notification area or from being minimised, with its
    // task-bar button, to the front.
    void RestoreFromTray();

    // Size changes and tray-mode switches act only once this has been called (the last step
    // of the window's initialisation).
    void MarkInitialised() { initialised_ = true; }
    bool Initialised() const { return initialised_; }

    // The notification callback: `id` the icon, `mouseMessage` one of TrayMessage.
    virtual void OnTrayNotify(int id, int mouseMessage);

    // The popup menu for an active (105) or inactive (151) window, items as PopupMenuState
    // says, owned by the top-level window.
    std::unique_ptr<QMenu> BuildPopupMenu(bool active);
    // Opens the popup menu at the screen point: 105 when this window is the active window.
    void ShowPopupMenu(const QPoint& globalPos);
    // Opens the given menu there and runs until it closes; a chosen command goes to
    // OnMenuCommand and menuCommand.
    virtual void ShowPopupMenu(const QPoint& globalPos, bool active);
    // Where the keyboard opens the menu: the client area's top-left corner moved 5 pixels
    // right and down, in screen coordinates.
    QPoint KeyboardMenuPoint() const;

    // The first local file among dropped URLs, as a full path; empty when there is none.
    static QString FirstDroppedLocalFile(const QList<QUrl>& urls);

    // OK (Enter without a default button) does nothing.
    void accept() override;

    // Shows the window without modality and handles the application's events until the
    // window ends (done()); returns its result. The main window runs this way for the life of
    // the program: a modal window would block input to every other window of the program, the
    // notification icon's own included. Returns at once when the window has already ended.
    int RunModeless();

signals:
    void trayNotified(int id, int mouseMessage);
    void menuCommand(int command);
    void helpRequested();
    void fileDropped(const QString& path);

protected:
    // Whether the desktop has a notification area. Tests override it to exercise the icon
    // bookkeeping where there is none.
    virtual bool SystemTrayAvailable() const;
    // What menu 151 shows: the recorder's pause state and the Record and Pause buttons.
    // The default has both items greyed.
    virtual RecordingMenuState PopupMenuState() const;
    // A command chosen in a popup menu (kCmd* of ui/PopupMenus.h).
    virtual void OnMenuCommand(int command);
    // F1.
    virtual void OnHelp();
    // The full path of the first local file dropped on the window.
    virtual void OnDropFile(const QString& path);

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BelongsToThisWindow(QObject* object) const;
    bool HandleKey(QKeyEvent* event);
    bool HandleDrag(QEvent* event);
    void MinimiseToTray();

    std::map<int, std::unique_ptr<QSystemTrayIcon>> icons_;
    int lastTrayIconId_ = 0;
    int trayMode_ = 0;
    bool initialised_ = false;
    bool trayRecordingImage_ = false;
    bool hiddenInTray_ = false;
};

}  // namespace tw

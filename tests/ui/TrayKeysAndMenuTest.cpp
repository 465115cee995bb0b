// Keys, popup menus and dropped files of the main window's base, on real widgets.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/TrayDialogFixture.h"

namespace tw {
namespace {

using test::RecordingTrayDialog;
using test::SeenMenu;

// Sends made-up key, context-menu and drag events to real widgets and reads the outcome from the
// lists in RecordingTrayDialog and from signal spies. PressKey delivers a press and a release
// directly to the given widget, so no keyboard focus is needed. A menu blocks the sending call
// until it closes, which is why WatchNextMenu is always started before the event that opens it.
// Drag tests send an enter and then a drop through SendDrag, both built on data from Urls or on a
// plain QMimeData.
void PressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}

TEST(TrayKeys, EscapeNeverClosesTheWindowWhereAPlainDialogWouldClose) {
    // The plain dialog shows that the key as sent here does close a dialog.
    QDialog plain;
    plain.show();
    PressKey(&plain, Qt::Key_Escape);
    EXPECT_FALSE(plain.isVisible());

    RecordingTrayDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.edit->setFocus();
    PressKey(dialog.edit, Qt::Key_Escape);  // the focused name field
    PressKey(&dialog, Qt::Key_Escape);      // the window itself
    // A close that had only been posted would take effect here, before the checks.
    test::ProcessPosted();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST(TrayKeys, OkDoesNothing) {
    RecordingTrayDialog dialog;
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // Called directly, as a default button or Enter would do. On a plain QDialog this hides the
    // window and emits finished.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

TEST(TrayKeys, F1CallsHelpFromAnyControl) {
    RecordingTrayDialog dialog;
    QSignalSpy help(&dialog, &CTrayIconDialog::helpRequested);
    dialog.show();
    PressKey(dialog.edit, Qt::Key_F1);
    PressKey(dialog.button, Qt::Key_F1);
    // One call for each press: the releases that PressKey also sends must not count, and the hook
    // and the signal go together.
    EXPECT_EQ(dialog.helps, 2);
    EXPECT_EQ(help.count(), 2);
    EXPECT_TRUE(dialog.edit->text().isEmpty());
}

// Guards against key handling that reaches too far. If the dialog took keys for the whole
// application, F1 would raise helps to 1 and Escape would leave the other window open.
TEST(TrayKeys, KeysOfOtherWindowsAreLeftAlone) {
    RecordingTrayDialog dialog;
    dialog.show();
    QDialog other;  // for example the About window
    other.show();
    PressKey(&other, Qt::Key_F1);
    PressKey(&other, Qt::Key_Escape);
    EXPECT_EQ(dialog.helps, 0);
    EXPECT_FALSE(other.isVisible());
}

TEST(TrayMenu, ShiftF10OpensMenu105AtTheTopLeftCornerOfTheActiveWindow) {
    RecordingTrayDialog dialog;
    dialog.move(100, 80);
    // Which menu opens depends on the window being active, so without activation the commands
    // expected below would be those of the recording menu.
    if (!test::ShowAndActivate(&dialog)) GTEST_SKIP() << "the platform does not activate windows";
    SeenMenu seen;
    test::WatchNextMenu(&seen);
    PressKey(dialog.edit, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.commands, (std::vector<int>{16, 32, 48, 2}));
    // The menu opens 5 pixels in from the corner of the client area: with that corner at (100,
    // 80), the menu is at (105, 85).
    EXPECT_EQ(seen.pos, dialog.mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(seen.pos, dialog.KeyboardMenuPoint());
    EXPECT_TRUE(dialog.commands.empty());  // closed without a choice
    EXPECT_TRUE(dialog.isVisible());
}

TEST(TrayMenu, ChosenItemArrivesAsCommand) {
    RecordingTrayDialog dialog;
    if (!test::ShowAndActivate(&dialog)) GTEST_SKIP() << "the platform does not activate windows";
    QSignalSpy commands(&dialog, &CTrayIconDialog::menuCommand);
    SeenMenu seen;
    // The mnemonic of "&Options" chooses it; Escape closes only the menu, not the window.
    test::WatchNextMenu(&seen, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_O); });
    PressKey(&dialog, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(seen.seen);
    // The hook and the signal both get the number stored in the chosen item, once each.
    EXPECT_EQ(dialog.commands, (std::vector<int>{48}));
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.front().front().toInt(), 48);

    SeenMenu second;
    test::WatchNextMenu(&second, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    PressKey(&dialog, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(second.seen);
    // Still the one command from the first menu: leaving a menu with Escape reports nothing.
    EXPECT_EQ(dialog.commands.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(TrayMenu, InactiveWindowGetsTheRecordingMenuWithItsState) {
    RecordingTrayDialog dialog;
    dialog.state = RecordingMenuState{true, false, true};  // paused
    dialog.show();
    SeenMenu seen;
    test::WatchNextMenu(&seen);
    dialog.ShowPopupMenu(QPoint(20, 20), false);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.commands, (std::vector<int>{1000, 1002, 1001, 2}));
    // Index 1 is command 1002. Its text follows the state that PopupMenuState returns, here the
    // paused one.
    EXPECT_EQ(seen.texts[1], "&Continue");
}

TEST(TrayMenu, ContextClickOpensTheMenuAtTheMouseAndTheMenuKeyAtTheCorner) {
    RecordingTrayDialog dialog;
    dialog.move(60, 40);
    // Kept instead of skipping the test, because the position and the number of items do not
    // depend on activation: both menus have four commands. Only the check for 16 needs the active
    // window.
    const bool active = test::ShowAndActivate(&dialog);
    SeenMenu mouse;
    test::WatchNextMenu(&mouse);
    const QPoint at = dialog.mapToGlobal(QPoint(150, 120));
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(150, 120), at);
    QApplication::sendEvent(&dialog, &click);
    ASSERT_TRUE(mouse.seen);
    EXPECT_EQ(mouse.pos, at);
    EXPECT_EQ(mouse.commands.size(), 4u);
    if (active) {
        EXPECT_EQ(mouse.commands.front(), 16);
    }

    SeenMenu key;
    test::WatchNextMenu(&key);
    // The event itself says (0, 0), yet the menu must open at KeyboardMenuPoint. For the menu key
    // the position in the event is not used.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              dialog.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&dialog, &menuKey);
    ASSERT_TRUE(key.seen);
    EXPECT_EQ(key.pos, dialog.KeyboardMenuPoint());
}

// ---- Dropped files ------------------------------------------------------------------------

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    // The drag events only borrow the data, so the caller must keep the returned pointer alive
    // until the drop has been sent.
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Returns whether the event was accepted. Types other than DragEnter are sent as a drop. Qt offers
// an enter to the target and then to its parents, and gives the drop to the widget that accepted
// it, so a drop that should arrive needs an accepted enter first.
bool SendDrag(QWidget* target, const QMimeData* data, QEvent::Type type) {
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    return e.isAccepted();
}

TEST(TrayDrop, FirstLocalFileNamesTheOutputAndTheOthersAreIgnored) {
    RecordingTrayDialog dialog;
    QSignalSpy dropped(&dialog, &CTrayIconDialog::fileDropped);
    dialog.show();
    // The remote address comes first on purpose: the choice is the first local file, not the first
    // entry. Of the two local files only the earlier one is reported, with its spaces intact.
    const auto data = Urls({QUrl(QStringLiteral("https://example.org/x.wav")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/dir with space/take 1.wav")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/other.wav"))});
    EXPECT_TRUE(SendDrag(&dialog, data.get(), QEvent::DragEnter));
    EXPECT_TRUE(SendDrag(&dialog, data.get(), QEvent::Drop));
    ASSERT_EQ(dialog.drops.size(), 1u);
    EXPECT_EQ(dialog.drops[0], QStringLiteral("/tmp/dir with space/take 1.wav"));
    EXPECT_EQ(dropped.count(), 1);
}

TEST(TrayDrop, NothingLocalIsRefused) {
    RecordingTrayDialog dialog;
    dialog.show();
    const auto remote = Urls({QUrl(QStringLiteral("https://example.org/x.wav"))});
    EXPECT_FALSE(SendDrag(&dialog, remote.get(), QEvent::DragEnter));
    // Sent even though the enter was refused, to show that the drop by itself records nothing
    // either.
    SendDrag(&dialog, remote.get(), QEvent::Drop);
    QMimeData text;
    // Text that looks like a path is not a list of URLs, so it does not count as a file.
    text.setText(QStringLiteral("/tmp/a.wav"));
    EXPECT_FALSE(SendDrag(&dialog, &text, QEvent::DragEnter));
    SendDrag(&dialog, &text, QEvent::Drop);
    EXPECT_TRUE(dialog.drops.empty());
}

TEST(TrayDrop, DropOnTheNameFieldWhileRecordingReachesTheWindowNotTheField) {
    RecordingTrayDialog dialog;
    dialog.show();
    dialog.edit->setText(QStringLiteral("take *d.wav"));
    dialog.edit->setEnabled(false);  // as while recording
    const auto data = Urls({QUrl::fromLocalFile(QStringLiteral("/tmp/new.wav"))});
    EXPECT_TRUE(SendDrag(dialog.edit, data.get(), QEvent::DragEnter));
    SendDrag(dialog.edit, data.get(), QEvent::Drop);
    ASSERT_EQ(dialog.drops.size(), 1u);
    EXPECT_EQ(dialog.drops[0], QStringLiteral("/tmp/new.wav"));
    EXPECT_EQ(dialog.edit->text(), QStringLiteral("take *d.wav"));  // the hook's job, not Qt's

    dialog.edit->setEnabled(true);  // a drag always enters before it drops
    // An enabled line edit would normally take the drop itself and insert the text. Here the
    // window must still get it: the drops go from 1 to 2 and the text stays as it was.
    EXPECT_TRUE(SendDrag(dialog.edit, data.get(), QEvent::DragEnter));
    SendDrag(dialog.edit, data.get(), QEvent::Drop);
    EXPECT_EQ(dialog.drops.size(), 2u);
    EXPECT_EQ(dialog.edit->text(), QStringLiteral("take *d.wav"));
}

TEST(TrayDrop, FirstDroppedLocalFileTable) {
    struct Case {
        QList<QUrl> urls;
        QString path;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{QUrl(QStringLiteral("ftp://h/a.wav"))}, {}},
        {{QUrl::fromLocalFile(QStringLiteral("/a.wav"))}, QStringLiteral("/a.wav")},
        {{QUrl(QStringLiteral("ftp://h/a.wav")), QUrl::fromLocalFile(QStringLiteral("/b.mp3"))},
         QStringLiteral("/b.mp3")},
        {{QUrl::fromLocalFile(QStringLiteral("/c/d.raw")),
          QUrl::fromLocalFile(QStringLiteral("/e.wav"))},
         QStringLiteral("/c/d.raw")},
        {{QUrl(QStringLiteral("file:///m%C3%BCsik/%2A%64.wav"))}, QStringLiteral("/müsik/*d.wav")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTrayIconDialog::FirstDroppedLocalFile(c.urls), c.path) << c.path.toStdString();
    }
}

}  // namespace
}  // namespace tw

// The main window's desktop side for real: its popup menus in every recording state, the
// keys and clicks it treats itself, the wait cursor of a stop, files dropped while
// recording, its tooltips, the tray mode and the flashing of the notification icon, and the
// commands of the menus.

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

#include "app/CAboutDialog.h"
#include "app/CHelpDialog.h"
#include "app/COptionsPropertySheet.h"
#include "app/CSettings.h"
#include "app/SettingsItems.h"
#include "resources/StringTable.h"
#include "tests/ui/RecorderDlgFixture.h"
#include "ui/PopupMenus.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;

// One menu entry as the tests compare it. The text keeps its "&" mnemonic mark, and the defaulted
// comparison lets whole menus be checked with a single EXPECT_EQ on vectors.
struct Item {
    QString text;
    bool enabled;
    bool operator==(const Item&) const = default;
};

// Separators are left out, so positions in the result count commands: in the tray menu index 0 is
// Record and index 1 is Pause or Continue.
std::vector<Item> Items(const QMenu& menu) {
    std::vector<Item> items;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) items.push_back({action->text(), action->isEnabled()});
    return items;
}

// GoogleTest finds this operator through the namespace of Item and uses it to print menus in
// failure messages. It must therefore stay in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << item.text.toStdString() << (item.enabled ? "" : " (greyed)");
}

// Answers the windows that open modally while a command runs: every 20 ms it hands the open
// popup menu or the active modal window (not the main window) to `answer`. Stops with its
// owner; the answer closes what it gets, or the next tick offers it again.
class Answerer {
public:
    // Must be constructed before the call that opens the window, because that call blocks in its
    // own event loop and the timer is what gets a turn inside it. The handler captures this, so
    // the object has to stay where it is; the QTimer member already rules out copying.
    explicit Answerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (busy_) return;  // an answer that opened a window of its own
            // A popup is looked for first, so a menu opened over a modal window is answered before
            // the window beneath it.
            QWidget* open = QApplication::activePopupWidget();
            if (open == nullptr) open = QApplication::activeModalWidget();
            if (open == nullptr) return;
            // An answer may itself run events, as the Help test does while it waits for
            // activation. Without the flag a tick during that time would hand the same window to
            // the answer again.
            busy_ = true;
            answer_(open);
            busy_ = false;
        });
        timer_.start(20);
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    bool busy_ = false;
};

// Chooses the item of `command` in an open popup menu as a user does (highlight, Return).
void Choose(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
        // An action without data reads as 0, so 0 cannot be used here to pick out one item.
        if (action->data().toInt() != command) continue;
        // Return triggers the highlighted action, so the highlight must be set before the key is
        // sent.
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
    }
    // Without a matching item the menu is closed with nothing chosen. Otherwise its event loop
    // would keep the caller waiting.
    menu.close();
}

// inherits() compares names from the meta-object system, so the class name needs its namespace, as
// in "tw::CHelpDialog". Subclasses are counted too.
int CountVisible(const char* className) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className)) ++n;
    return n;
}

class RecorderDesktopTest : public RecorderDlgTest {
protected:
    // Qt keeps one tooltip for the whole application, so a tip left showing would be visible to
    // the next test. It is hidden before the base class takes its part down.
    void TearDown() override {
        QToolTip::hideText();
        RecorderDlgTest::TearDown();
    }

    // Runs menu 151 (the notification icon's) and chooses `command` in it.
    void FromTrayMenu(int command) {
        // Answers menus and leaves other windows alone. It lives until ShowPopupMenu has returned,
        // so a command that opens a dialog needs an Answerer of its own that also closes the
        // dialog.
        Answerer answer([&](QWidget* open) {
            if (auto* menu = qobject_cast<QMenu*>(open)) Choose(*menu, command);
        });
        dialog_->ShowPopupMenu(dialog_->KeyboardMenuPoint(), false);
    }

    // Activation is granted by the platform some time after the request, or not at all. The result
    // is returned instead of asserted, so that callers can skip their test where the window cannot
    // become active.
    bool Activate() {
        dialog_->activateWindow();
        return HoldsWithin([&] { return QApplication::activeWindow() == dialog_.get(); },
                           std::chrono::milliseconds(5000));
    }

    // What hovering over the control shows: the tooltip's text, or empty.
    QString Hover(int id) {
        // A tip from an earlier call would make isVisible() true for the wrong control, so it has
        // to be gone first. Qt may hide it with a delay, hence the wait.
        QToolTip::hideText();
        // The text returned on a timeout is neither empty nor the tip of a control, so it fails
        // the checks for a hidden tip as well as those for a given text.
        if (!WaitUntil([] { return !QToolTip::isVisible(); }, "the tooltip to hide",
                       std::chrono::milliseconds(5000)))
            return "still shown";
        QWidget* w = dialog_->Control(id);
        // Sending the help event directly avoids moving the pointer and waiting for the hover
        // delay. It is handled before sendEvent returns, so the tooltip's state can be read on the
        // next line.
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

// Command-line arguments that select a format by name and an output file. With them Record can be
// used from the start; a test that calls Make() without arguments finds it disabled.
std::vector<std::string> NamedFormatRun(const std::string& file) {
    return {"/OFFORM", "CD quality", "/OFILE", file};
}

// ---- Menus in each recording state ---------------------------------------------------------

TEST_F(RecorderDesktopTest, MenuItemsFollowTheButtonsInEveryRecordingState) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    const std::vector<Item> windowMenu = {
        {"&About", true}, {"&Help", true}, {"&Options", true}, {"E&xit", true}};
    struct Row {
        const char* state;
        std::vector<Item> trayMenu;
    };
    // Builds the expected tray menu from the parts that vary. Stop and Exit are expected to be
    // enabled in all four states, while Record is greyed except in the ready state.
    const auto tray = [](bool record, const char* pause, bool pauseOn) {
        return std::vector<Item>{
            {"&Record", record}, {pause, pauseOn}, {"&Stop", true}, {"E&xit", true}};
    };
    const std::vector<Row> rows = {
        // Pause keeps its button's enabled state of the template throughout
        {"ready", tray(true, "&Pause", true)},
        {"recording", tray(false, "&Pause", true)},
        {"paused", tray(false, "&Continue", true)},
        {"stopping", tray(false, "&Pause", true)},
    };
    // Returns nothing, as ASSERT_EQ requires of the function it stands in. A failed assertion
    // therefore leaves this lambda but not the test.
    const auto check = [&](const Row& row) {
        SCOPED_TRACE(row.state);
        // menu 105 never greys anything; menu 151 greys what its button would not start
        EXPECT_EQ(Items(*dlg.BuildPopupMenu(true)), windowMenu);
        const std::vector<Item> items = Items(*dlg.BuildPopupMenu(false));
        EXPECT_EQ(items, row.trayMenu);
        // Guards the indexing below: with a shorter menu items[1] would read past the end.
        ASSERT_EQ(items.size(), 4u);
        // Compares the menu with the live buttons as well as with the table, so the two cannot
        // drift apart unnoticed.
        EXPECT_EQ(items[0].enabled, dlg.Control(Dlg::kIdRecord)->isEnabled());
        EXPECT_EQ(items[1].enabled, dlg.Control(Dlg::kIdPause)->isEnabled());
    };
    check(rows[0]);
    dlg.OnCommand(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle() == "take.wav - Tapewise"; },
                          "the title \"take.wav - Tapewise\""));
    check(rows[1]);
    dlg.OnCommand(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "paused"; }, "the state \"paused\""));
    check(rows[2]);
    // The same command that paused now resumes. The wait makes sure that recording runs again
    // before it is stopped, so the last row is reached from recording and not from a pause.
    dlg.OnCommand(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) != "paused"; },
                          "the state to leave \"paused\""));
    dlg.OnCommand(Dlg::kIdStop);
    // Read straight after the command. A wait placed before this check or the next would handle
    // events and could let the stop finish, and the "stopping" row would then be compared with the
    // ready state.
    ASSERT_TRUE(dlg.Stopping());  // the stop waits for the workers' reports
    check(rows[3]);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    // The end of Stopping() and the "ready" text are waited for separately. The first row is then
    // checked again, which shows that Record becomes available once more after a full recording.
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    check(rows[0]);
}

TEST_F(RecorderDesktopTest, WithoutAUsableFormatRecordIsGreyedInTheTrayMenu) {
    Dlg& dlg = Make();
    // The precondition of this test: without arguments there is no usable format, so the button is
    // disabled and the menu item has to follow it.
    ASSERT_FALSE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    const std::vector<Item> expected = {
        {"&Record", false}, {"&Pause", true}, {"&Stop", true}, {"E&xit", true}};
    EXPECT_EQ(Items(*dlg.BuildPopupMenu(false)), expected);
    // and a command from it starts nothing
    dlg.OnCommand(Dlg::kIdRecord);
    // A command can arrive although its item is greyed, so the handler itself must refuse it: no
    // recorder thread, a stream state still at 0 and the idle title.
    EXPECT_FALSE(dlg.Recorder().HasThread());
    EXPECT_EQ(dlg.Converter().StreamState(), 0);
    EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
}

// ---- Keys ----------------------------------------------------------------------------------

TEST_F(RecorderDesktopTest, ShiftF10OpensTheWindowMenuAtTheTopLeftCorner) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    if (!Activate()) GTEST_SKIP() << "the platform does not activate the window";
    std::vector<Item> seen;
    QPoint at;
    int menus = 0;
    // The text and position are copied while the menu is open, and then it is closed. Leaving it
    // open would keep the key press below from returning.
    Answerer answer([&](QWidget* open) {
        auto* menu = qobject_cast<QMenu*>(open);
        if (menu == nullptr) return;
        ++menus;
        seen = Items(*menu);
        at = menu->pos();
        menu->close();
    });
    QWidget* field = dlg.Control(Dlg::kIdFileName);
    // The key is sent to the edit field and not to the window, to show that a focused control does
    // not swallow it.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);  // from the focused control
    // The menu has been opened and answered inside the key press, so the count is final here
    // without a wait. Two menus in a row would give 2.
    EXPECT_EQ(menus, 1);
    const std::vector<Item> windowMenu = {
        {"&About", true}, {"&Help", true}, {"&Options", true}, {"E&xit", true}};
    EXPECT_EQ(seen, windowMenu);
    EXPECT_EQ(at, dlg.KeyboardMenuPoint());
    // Pins the keyboard position to the point (5, 5) inside the window, in screen coordinates. The
    // check above alone would hold for any point that both sides agree on.
    EXPECT_EQ(dlg.KeyboardMenuPoint(), dlg.mapToGlobal(QPoint(5, 5)));
    // closing the menu chose nothing: the window is still there and idle
    EXPECT_FALSE(dlg.Destroyed());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(RecorderDesktopTest, F1OpensOneHelpWindowAndF1InsideItOpensNothingMore) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    int helpWindows = 0;
    int mostHelpWindowsAtOnce = 0;
    int shortcutsInHelp = 0;
    bool pressedInside = false;
    Answerer answer([&](QWidget* open) {
        auto* help = qobject_cast<CHelpDialog*>(open);
        // Any window other than Help is closed so that it cannot block the key press. It is not
        // counted, so the checks at the end still fail if Help did not open.
        if (help == nullptr) {
            open->close();
            return;
        }
        mostHelpWindowsAtOnce = std::max(mostHelpWindowsAtOnce, CountVisible("tw::CHelpDialog"));
        if (!pressedInside) {
            ++helpWindows;
            pressedInside = true;
            // Counts activations of the Help window's own shortcuts. Without this count a key that
            // got lost would look the same as a key that rightly opened nothing.
            for (QShortcut* s : help->findChildren<QShortcut*>())
                QObject::connect(s, &QShortcut::activated, [&] { ++shortcutsInHelp; });
            // A window's shortcuts answer only once it is the active window, which the
            // platform reports some time after the window shows.
            EXPECT_TRUE(QTest::qWaitForWindowActive(help));
            QTest::keyClick(help->TextControl(), Qt::Key_F1);
            // a second window would have been answered (and counted) inside that press
            mostHelpWindowsAtOnce =
                std::max(mostHelpWindowsAtOnce, CountVisible("tw::CHelpDialog"));
        }
        help->reject();
    });
    // Returns when the Help window has been closed by the answer, so the counters can be checked
    // directly afterwards.
    QTest::keyClick(dlg.Control(Dlg::kIdFileName), Qt::Key_F1);
    EXPECT_EQ(helpWindows, 1);
    EXPECT_TRUE(pressedInside);
    EXPECT_EQ(shortcutsInHelp, 1);  // the key did reach the Help window
    EXPECT_EQ(mostHelpWindowsAtOnce, 1);
    EXPECT_FALSE(CHelpDialog::IsOpen());
    EXPECT_FALSE(dlg.Destroyed());
}

TEST_F(RecorderDesktopTest, ARightClickInTheActiveWindowOpensTheWindowMenuAtTheClick) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    if (!Activate()) GTEST_SKIP() << "the platform does not activate the window";
    std::vector<Item> seen;
    QPoint at;
    Answerer answer([&](QWidget* open) {
        auto* menu = qobject_cast<QMenu*>(open);
        if (menu == nullptr) return;
        seen = Items(*menu);
        at = menu->pos();
        menu->close();
    });
    // The click goes to a label inside the window, so the test also covers the way of the event
    // from a child control up to the window.
    QWidget* label = dlg.Control(Dlg::kIdState);
    const QPoint local(3, 3);
    // The event carries the point twice: local to the label and on the screen. The menu is
    // expected at the screen point and not at the fixed corner used for the keyboard.
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, label->mapToGlobal(local));
    QApplication::sendEvent(label, &click);
    const std::vector<Item> windowMenu = {
        {"&About", true}, {"&Help", true}, {"&Options", true}, {"E&xit", true}};
    EXPECT_EQ(seen, windowMenu);
    EXPECT_EQ(at, label->mapToGlobal(local));
}

TEST_F(RecorderDesktopTest, TheWaitCursorShowsFromStopUntilTheWorkersHaveStopped) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdRecord);
    // Waiting for written bytes makes sure the workers are busy when Stop is clicked, so that
    // there is something for the stop to wait for.
    ASSERT_TRUE(
        WaitUntil([&] { return dlg.Converter().BytesWritten() > 0; }, "the first bytes written"));
    // overrideCursor() is null while no override is set. Checking it first shows that the cursor
    // found later was set by the stop.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Click(Dlg::kIdStop);
    ASSERT_TRUE(dlg.Stopping());
    // Asserted before the shape is read, since the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    // Qt keeps override cursors on a stack. One push without its matching restore would leave an
    // entry there, and the pointer would not be null.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // balanced: nothing left behind
}

// ---- Drops ---------------------------------------------------------------------------------

// Linux names are bytes: a folder named in Latin-1 ("caf\xe9") must be usable from the command
// line, a drop, Browse and the settings file, and every byte must reach the file system and
// the settings file unchanged.
TEST_F(RecorderDesktopTest, NamesThatAreNotUtf8KeepEveryByteFromEveryWayIn) {
    // The byte e9 at the end of the name is not valid UTF-8, so turning the name into a QString
    // and back by way of UTF-8 would lose it.
    const std::string folder = Path("caf\xe9");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // A hex escape in a C++ literal takes in every hex digit that follows. These names work
    // because a quote, a backslash or a dot comes after each escape; a letter from a to f there
    // would change the byte.
    const std::string fromCommandLine = folder + "/take \xe9\xff.wav";
    // Supplies the name that the Browse() call below receives in place of a choice made by a user.
    saveAnswer_ = [&](QWidget*, const QString&) { return folder + "/chosen\xe9"; };
    Dlg& dlg = Make(NamedFormatRun(fromCommandLine));
    EXPECT_EQ(dlg.Location().ExpandedName(), fromCommandLine);
    Click(Dlg::kIdRecord);
    // Recording, and the field disabled (where a drop only changes the template).
    QWidget* field = dlg.Control(Dlg::kIdFileName);
    // Both conditions are needed: written bytes show that recording runs, and the disabled field
    // is the state the drop below is meant to meet.
    ASSERT_TRUE(WaitUntil([&] { return dlg.Converter().BytesWritten() > 0 && !field->isEnabled(); },
                          "the first bytes written with the field disabled",
                          std::chrono::milliseconds(60000)))
        << "state " << dlg.Converter().StreamState() << ", boxes " << boxes_.Count()
        << ", recorder " << dlg.Recorder().Status() << " at " << dlg.Recorder().Position();
    EXPECT_EQ(dlg.Converter().FileName(), fromCommandLine);

    // a drop (onto the field, disabled while recording): the link's %E9 is the byte 0xE9
    QMimeData data;
    // The folder is percent-encoded byte by byte with its slashes kept, so "caf\xe9" becomes
    // "caf%E9". fromEncoded takes such text as it is, whereas building the URL from a QString
    // could not carry the single byte.
    data.setUrls({QUrl::fromEncoded(QByteArray::fromStdString(
        "file://" + QByteArray::fromStdString(folder).toPercentEncoding("/").toStdString() +
        "/dropped%E9.wav"))});
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_EQ(dlg.Location().ExpandedName(), folder + "/dropped\xe9.wav");

    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    ASSERT_TRUE(std::filesystem::exists(fromCommandLine));
    // 176400 / 5 is 35280, so the file must be larger than 35338 bytes. This shows that the
    // recording went on into its own file despite the drop.
    EXPECT_GT(std::filesystem::file_size(fromCommandLine), 58u + 176400u / 5);

    // Browse
    dlg.Browse();
    EXPECT_EQ(dlg.Location().ExpandedName(), folder + "/chosen\xe9");
    Click(Dlg::kIdRecord);
    // (The byte count still shows the last recording until this one starts: the file tells.)
    const std::string chosen = folder + "/chosen\xe9";
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code ec;
            // While the file does not exist, this overload reports an error and returns the
            // largest possible value instead of throwing. That value is greater than 58, so
            // without the test of ec the wait would end at once.
            return std::filesystem::file_size(chosen, ec) > 58 && !ec;
        },
        "the chosen file to grow", std::chrono::milliseconds(60000)));
    EXPECT_EQ(dlg.Converter().FileName(), chosen);
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/chosen\xe9"));

    // and the settings file keeps the bytes
    dlg.reject();
    // The settings are read after the window has closed, so that what closing it writes is already
    // in the file.
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    std::ifstream in(Path("Tapewise.ini"), std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "FileName=" + folder + "/chosen\xe9";
    const std::size_t found = ini.find(line);
    ASSERT_NE(found, std::string::npos) << ini;
    // The name must be followed directly by a line end. Otherwise a longer value that merely
    // begins with this name would pass. At the very end of the string the index yields a null
    // character, which fails the check without reading out of range.
    EXPECT_TRUE(ini[found + line.size()] == '\r' || ini[found + line.size()] == '\n') << ini;
}

TEST_F(RecorderDesktopTest, AFileDroppedWhileRecordingChangesOnlyTheTemplate) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(
        WaitUntil([&] { return dlg.Converter().BytesWritten() > 0; }, "the first bytes written"));
    QWidget* field = dlg.Control(Dlg::kIdFileName);
    // The case under test is a drop onto a disabled field, so the test stops here if the field
    // still takes input.
    ASSERT_FALSE(field->isEnabled());

    // dragged onto the disabled name field, as a file manager does
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("dropped.wav")))});
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    // A drag source offers the drop only after an accepted enter event, so acceptance is checked
    // separately from the drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("dropped.wav"));
    EXPECT_EQ(dlg.Location().ExpandedName(), Path("dropped.wav"));
    // The field and the location already name dropped.wav, while the title still shows the file
    // that was open when the drop came.
    EXPECT_EQ(dlg.windowTitle(), "take.wav - Tapewise");  // the running recording keeps its file

    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_GT(ProbeDurationSeconds(Path("take.wav")), 0.5);
    // Dropping a name creates no file, and the rest of the recording did not go there either.
    EXPECT_FALSE(std::filesystem::exists(Path("dropped.wav")));
    // Play refers to the new template's file
    shell_.QueueResult(ShellResult{true, 0, ""});
    Click(Dlg::kIdPlay);
    // Play issues one request for the new name although that file does not exist. Asserting the
    // size first keeps the index below valid.
    ASSERT_EQ(shell_.Requests().size(), 1u);
    EXPECT_EQ(shell_.Requests()[0].target, Path("dropped.wav"));
}

// ---- Tooltips ------------------------------------------------------------------------------

TEST_F(RecorderDesktopTest, EveryControlWithAStringHasItsTooltipAndUseToolTipsOffHidesThem) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    int withTip = 0;
    // Numbers without a control are passed over. Controls from 1028 to 1034 must have an empty
    // tooltip, which is why the string table is consulted only up to 1027.
    for (int id = 1000; id <= 1034; ++id) {
        QWidget* control = dlg.Control(id);
        if (control == nullptr) continue;
        SCOPED_TRACE(id);
        const QString text = id <= 1027 ? QString::fromStdString(LoadString(id)) : QString();
        EXPECT_EQ(control->toolTip(), text);
        if (!text.isEmpty()) ++withTip;
    }
    for (int id : {1003, 1011, 1012}) {
        EXPECT_TRUE(LoadString(id).empty()) << id;
        if (dlg.Control(id) != nullptr) {
            EXPECT_TRUE(dlg.Control(id)->toolTip().isEmpty()) << id;
        }
    }
    // The loop skips missing controls, so a window with none of them would pass it. This lower
    // bound rules that out.
    EXPECT_GE(withTip, 20);  // the template's controls are there
    EXPECT_TRUE(dlg.Control(Dlg::kIdExit)->toolTip().isEmpty());
    EXPECT_EQ(dlg.Control(Dlg::kIdRecord)->toolTip(), "Start recording");

    // An empty result with tooltips switched on means that the platform displays none, and the
    // rest would prove nothing. The checks of the stored texts above have already run by then.
    const QString shown = Hover(Dlg::kIdFileName);
    if (shown.isEmpty()) GTEST_SKIP() << "the platform shows no tooltips";
    EXPECT_EQ(shown, QString::fromStdString(LoadString(Dlg::kIdFileName)));

    dlg.Settings().SetInt(item::UseToolTips, 0);
    dlg.ApplySettings();
    for (int id : {Dlg::kIdRecord, Dlg::kIdFileName, Dlg::kIdScope, Dlg::kIdSource}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Hover(id).isEmpty());
        // The text stays on the control while the setting is off, so it is the display that is
        // suppressed. Removing the text would mean restoring it when the setting returns.
        EXPECT_FALSE(dlg.Control(id)->toolTip().isEmpty());  // still registered
    }
    dlg.Settings().SetInt(item::UseToolTips, 1);
    dlg.ApplySettings();
    EXPECT_EQ(Hover(Dlg::kIdRecord), "Start recording");
}

// ---- Tray mode and the flashing icon -------------------------------------------------------

TEST_F(RecorderDesktopTest, WithoutANotificationAreaEveryTrayModeKeepsTheTaskBarWindow) {
    // Written before Make(), so that the window starts in mode 1 and does not reach it through a
    // later change.
    WriteSettings("[Others]\nViewTapewiseIn=1\n");
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this platform has a tray";
    EXPECT_EQ(dlg.TrayMode(), 1);
    EXPECT_FALSE(dlg.HasTrayIcon(Dlg::kTrayIconId));
    // Begins by applying the mode already in force and then covers the changes 1 to 2, 2 to 0 and
    // 0 to 1.
    for (int mode : {1, 2, 0, 1}) {
        SCOPED_TRACE(mode);
        dlg.Settings().SetInt(item::ViewTapewiseIn, mode);
        dlg.ApplySettings();
        EXPECT_EQ(dlg.TrayMode(), mode);
        EXPECT_FALSE(dlg.HasTrayIcon(Dlg::kTrayIconId));
        dlg.showMinimized();
        ASSERT_TRUE(WaitUntil([&] { return dlg.isMinimized(); }, "the window to minimise",
                              std::chrono::milliseconds(5000)));
        // a minimised window without an icon stays reachable through the task bar
        QCoreApplication::processEvents();
        // Events have been handled once more after minimising, so a hide that was queued by the
        // change of state would have taken effect by now.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.HiddenInTray());
        // Restored before the next mode is applied, so that each round minimises the window
        // afresh.
        dlg.showNormal();
        ASSERT_TRUE(WaitUntil([&] { return !dlg.isMinimized(); }, "the window to be restored",
                              std::chrono::milliseconds(5000)));
    }
    EXPECT_EQ(boxes_.Count(), 0u);  // nothing is reported
    EXPECT_FALSE(dlg.Destroyed());
}

// One combination of the two settings; alternates is the expected result and not something written
// to the settings.
struct FlashCase {
    int trayMode;
    int flash;
    bool alternates;
};

void PrintTo(const FlashCase& c, std::ostream* out) {
    *out << "tray mode " << c.trayMode << ", flash " << c.flash;
}

class RecorderFlashTest : public RecorderDesktopTest,
                          public ::testing::WithParamInterface<FlashCase> {};

TEST_P(RecorderFlashTest, TheIconImageFollowsTheSpinnerOnlyWithFlashingOn) {
    const FlashCase c = GetParam();
    // The cases with mode 1 differ in the flash value alone and expect different results, so that
    // key must be read from the file. Its spelling here has to stay the same as the one the
    // program looks up.
    WriteSettings("[Others]\nViewTapewiseIn=" + std::to_string(c.trayMode) +
                  "\nStstemTrayIconFlash=" + std::to_string(c.flash) + "\n");
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    EXPECT_FALSE(dlg.TrayShowsRecording());
    Click(Dlg::kIdRecord);
    // Each tick sets the spinner text and the image together: watch both between ticks.
    std::set<QString> spinner;
    // Collects the distinct states of the icon seen during the spinner. It ends with one or two
    // entries, which tells an icon that alternates from one that stands still.
    std::set<bool> images;
    bool mismatch = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QString text = Text(Dlg::kIdState);
            if (text == "---" || text == "\\" || text == "|" || text == "/") {
                spinner.insert(text);
                // Of the four pictures, the two slashes go with the recording image, while "---"
                // and "|" go with the normal one.
                const bool recordingImage = text == "\\" || text == "/";
                images.insert(dlg.TrayShowsRecording());
                // With flashing expected and the text "/", the icon must show recording; with
                // "---" it must not. Where alternates is false the right side is false for every
                // picture. A mismatch is remembered, because the wait carries on until all four
                // pictures have been seen.
                if (dlg.TrayShowsRecording() != (c.alternates && recordingImage)) mismatch = true;
            }
            return spinner.size() == 4;
        },
        "every spinner picture"));
    EXPECT_FALSE(mismatch);
    // The mismatch flag and this count check different things: the flag ties each image to its
    // picture, and the count confirms that both images did occur, or just the normal one.
    EXPECT_EQ(images.size(), c.alternates ? 2u : 1u);

    dlg.OnCommand(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "paused"; }, "the state \"paused\""));
    EXPECT_FALSE(dlg.TrayShowsRecording());  // paused shows the normal image
    dlg.OnCommand(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_FALSE(dlg.TrayShowsRecording());
}

// Flashing shows in modes 1 and 2 when it is switched on. Mode 0 with flash 1 and mode 1 with
// flash 0 each lack one of the two conditions. The name is built from both numbers, as in
// Mode1Flash0, so a pair may appear only once.
INSTANTIATE_TEST_SUITE_P(TrayModes, RecorderFlashTest,
                         ::testing::Values(FlashCase{1, 1, true}, FlashCase{2, 1, true},
                                           FlashCase{1, 0, false}, FlashCase{0, 1, false}),
                         [](const ::testing::TestParamInfo<FlashCase>& info) {
                             return "Mode" + std::to_string(info.param.trayMode) + "Flash" +
                                    std::to_string(info.param.flash);
                         });

// ---- Menu commands -------------------------------------------------------------------------

TEST_F(RecorderDesktopTest, RecordPauseAndStopFromTheTrayMenuActAsTheButtons) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    FromTrayMenu(kCmdRecord);
    ASSERT_TRUE(
        WaitUntil([&] { return dlg.Converter().BytesWritten() > 0; }, "the first bytes written"));
    EXPECT_EQ(dlg.windowTitle(), "take.wav - Tapewise");
    // Sent after bytes have been written, so the pause meets a recording that is really running.
    FromTrayMenu(kCmdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "paused"; }, "the state \"paused\""));
    FromTrayMenu(kCmdPause);  // now "&Continue"
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) != "paused"; },
                          "the state to leave \"paused\""));
    FromTrayMenu(kCmdStop);
    // The command has been handled by the time FromTrayMenu returns, and the stop is then still
    // waiting for the workers. Any wait before this line could miss that state.
    EXPECT_TRUE(dlg.Stopping());
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping() && Text(Dlg::kIdState) == "ready"; },
                          "the stop to finish in the state \"ready\""));
    EXPECT_GT(ProbeDurationSeconds(Path("take.wav")), 0.0);
    EXPECT_FALSE(dlg.Destroyed());
}

TEST_F(RecorderDesktopTest, AboutHelpAndOptionsFromTheWindowMenuOpenTheirWindows) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    // Saves first and then reads, so the snapshot holds the settings in the form the program
    // itself writes. The second save at the end then differs only if one of the windows changed
    // something.
    const std::string settingsBefore = [&] {
        dlg.Settings().SaveAll();
        std::ifstream in(Path("Tapewise.ini"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Row {
        int command;
        const char* window;
    };
    for (const Row& row : {Row{kCmdAbout, "tw::CAboutDialog"}, Row{kCmdHelp, "tw::CHelpDialog"},
                           Row{kCmdOptions, "tw::COptionsPropertySheet"}}) {
        SCOPED_TRACE(row.window);
        std::vector<std::string> opened;
        // Serves two windows in turn: the first tick finds the menu and chooses the item, and
        // later ticks find the window this opened. The window is recorded and dismissed, which
        // lets the blocked call return.
        Answerer answer([&](QWidget* open) {
            if (auto* menu = qobject_cast<QMenu*>(open)) {
                Choose(*menu, row.command);
                return;
            }
            opened.push_back(open->metaObject()->className());
            // the options sheet is answered with Cancel, the others are closed
            if (auto* dialog = qobject_cast<QDialog*>(open))
                dialog->reject();
            else
                open->close();
        });
        dlg.ShowPopupMenu(dlg.KeyboardMenuPoint(), true);
        // One entry means that the command opened a single window and that dismissing it did not
        // bring up another. It also makes opened[0] valid.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], row.window);
        EXPECT_FALSE(dlg.Destroyed());
    }
    // Cancel applied nothing and stored nothing
    EXPECT_EQ(dlg.TrayMode(), 1);
    dlg.Settings().SaveAll();
    std::ifstream in(Path("Tapewise.ini"));
    // Compares the whole text of the file, so a change to any stored setting shows, not just one
    // to the tray mode.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settingsBefore);
}

TEST_F(RecorderDesktopTest, ExitFromEitherMenuRunsTheExitSequence) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "menu 105" : "menu 151");
        // Each round has its own file, so the second recording does not meet the first one's file
        // and raise a question about overwriting it.
        Dlg& dlg = Make(NamedFormatRun(Path(active ? "a.wav" : "b.wav")));
        Click(Dlg::kIdRecord);
        ASSERT_TRUE(WaitUntil([&] { return dlg.Converter().BytesWritten() > 0; },
                              "the first bytes written"));
        // Remains alive through the wait for the window to close, but answers menus only. A
        // message box during the exit would stay open.
        Answerer answer([&](QWidget* open) {
            if (auto* menu = qobject_cast<QMenu*>(open)) Choose(*menu, kCmdExit);
        });
        dlg.ShowPopupMenu(dlg.KeyboardMenuPoint(), active);
        // the recording is stopped first, then the window closes
        ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
        EXPECT_FALSE(dlg.isVisible());
        // A duration above zero shows that the file was completed before the window went away, and
        // not cut off by the exit.
        EXPECT_GT(ProbeDurationSeconds(Path(active ? "a.wav" : "b.wav")), 0.0);
        // Releases the closed window before the next round makes its own. The reference dlg must
        // not be used after this line.
        dialog_.reset();
    }
}

}  // namespace
}  // namespace tw::test

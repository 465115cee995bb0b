/*
 * Tests the link control, the About and Help dialogs and the welcome message without starting a
 * browser or waiting for a user. Links and the About dialog get a fake shell, which records
 * requests and returns queued results, and scripted message boxes, which record what would have
 * been shown. Mouse, key and focus events are mostly sent straight to the widget. The Help tests
 * instead run the real modal loop, with zero-delay timers that act on the window from inside it.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "app/CAboutDialog.h"
#include "app/CHelpDialog.h"
#include "app/CHyperLink.h"
#include "app/Welcome.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/shell/FakeShell.h"
#include "resources/TextResources.h"

namespace tw {
namespace {

// A failed shell result with the given code, to be queued in the fake shell ahead of the call that
// should meet it.
ShellResult Fail(int code) { return {false, code, "test failure"}; }

// Puts one link with separate text and target inside a shown window. The default click point (2,
// 2) lies inside its 100 x 20 area.
class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(300, 100);
        link_.setGeometry(10, 10, 100, 20);
        link_.SetText("example.org");
        link_.SetTarget("http://example.org");
        window_.show();
    }

    // Sends the event directly to the link, whatever the position. On release the left button is
    // the one that changed but is no longer among those held, as Qt reports a real release.
    void Mouse(QEvent::Type type, QPoint at) {
        QMouseEvent e(type, QPointF(at), link_.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&link_, &e);
    }
    void Click(QPoint at = {2, 2}) {
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseButtonRelease, at);
    }

    // The order matters: link_ takes references to the shell and the boxes and has window_ as its
    // parent. Declared last, it is destroyed first and leaves its parent, which would otherwise
    // try to delete a member object.
    FakeShell shell_;
    ScriptedMessageBoxes boxes_;
    QWidget window_;
    CHyperLink link_{shell_, boxes_, &window_};
};

// Uses links of its own, since the fixture's link already has a text, a target and a fixed
// geometry. One is given only a text, the other only a target.
TEST_F(HyperLinkTest, StartsUnderlinedBlueAndSizedToItsText) {
    CHyperLink fresh(shell_, boxes_);
    // The default style is 21: the bits 1, 4 and 16, of which 1 is the underline.
    EXPECT_EQ(fresh.Style(), 1u + 4u + 16u);
    EXPECT_TRUE(fresh.font().underline());
    EXPECT_EQ(fresh.TextColour(), QColor(0, 0, 255));
    EXPECT_EQ(fresh.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    const int narrow = fresh.width();
    fresh.SetText("a much longer link text than before");
    EXPECT_GT(fresh.width(), narrow) << "not sized to its text";
    // An empty target takes the text, an empty text the target; the tooltip shows the target.
    EXPECT_EQ(fresh.Target(), "a much longer link text than before");
    CHyperLink bare(shell_, boxes_);
    bare.SetTarget("mailto:someone@example.org");
    EXPECT_EQ(bare.text(), QStringLiteral("mailto:someone@example.org"));
    EXPECT_EQ(bare.toolTip(), QStringLiteral("mailto:someone@example.org"));
}

TEST_F(HyperLinkTest, ClickOpensTheTargetAndMarksItVisited) {
    Click();
    ASSERT_EQ(shell_.Requests().size(), 1u);
    EXPECT_TRUE(shell_.Requests()[0].open);
    EXPECT_EQ(shell_.Requests()[0].target, "http://example.org");
    EXPECT_TRUE(link_.Visited());
    // The focus colour wins over the visited colour, so both the focus and its colour are taken
    // away before the visited purple can be checked.
    link_.clearFocus();
    link_.SetStyle(0, CHyperLink::kNoFocusColour);
    EXPECT_EQ(link_.TextColour(), QColor(128, 0, 128));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(HyperLinkTest, FallsBackToTheWebBrowserWithTheTargetAsItsOnlyArgument) {
    // Only the first request is made to fail. The second one, for the browser, succeeds, so Open
    // returns true and the link counts as visited.
    shell_.QueueResult(Fail(kShellNoAssociation));
    EXPECT_TRUE(link_.Open());
    ASSERT_EQ(shell_.Requests().size(), 2u);
    EXPECT_FALSE(shell_.Requests()[1].open);
    EXPECT_EQ(shell_.Requests()[1].target, "x-www-browser");
    // One vector element holds the whole address; nothing else is passed to the browser.
    EXPECT_EQ(shell_.Requests()[1].arguments, std::vector<std::string>{"http://example.org"});
    EXPECT_TRUE(link_.Visited());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(HyperLinkTest, LinkThatCannotBeOpenedShowsTheShellsReasonAndStaysUnvisited) {
    // With the focus colour off, the blue checked at the end depends only on the link not being
    // visited.
    link_.SetStyle(0, CHyperLink::kNoFocusColour);
    // Two failures are needed, one for the desktop's open and one for the browser fallback; with
    // just one the link would open.
    shell_.QueueResult(Fail(kShellFileNotFound));
    shell_.QueueResult(Fail(kShellFileNotFound));
    EXPECT_FALSE(link_.Open());
    ASSERT_EQ(boxes_.Count(), 1u);
    const ShownBox box = boxes_.Shown()[0];
    EXPECT_EQ(box.caption, "Tapewise");
    EXPECT_EQ(box.text, "Can't open link:\n\nThe specified file was not found.");
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_FALSE(link_.Visited());
    EXPECT_EQ(link_.TextColour(), QColor(0, 0, 255));

    // The reason is the one of the desktop's failure, not of the fallback's.
    boxes_.Clear();
    // The two codes differ here, so the text shows which one was reported. Above they were equal
    // and could not tell.
    shell_.QueueResult(Fail(kShellNoAssociation));
    shell_.QueueResult(Fail(kShellFileNotFound));
    link_.Open();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Can't open link:\n\nNo web browser could be started\nto open this link.");
}

// The texts are compared exactly, including their line breaks and the space that ends the one for
// 26. Codes without a text of their own, such as 1, 33 and -7, give the unknown error with the
// number filled in.
TEST(HyperLinkReasons, EveryShellCodeHasItsText) {
    const std::pair<int, const char*> reasons[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30,
         "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
         "being processed."},
        {31, "No web browser could be started\nto open this link."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-7, "Unknown Error (-7) occurred."},
    };
    for (const auto& [code, text] : reasons)
        EXPECT_EQ(CHyperLink::OpenFailureReason(code), text) << code;
}

// The request count runs through the whole test: 1 after a click, still 1 after a release outside,
// 2 after a press with the new style and 3 after the space bar.
TEST_F(HyperLinkTest, OpensOnReleaseInsideOnPressWithBitEightAndOnTheSpaceBar) {
    Mouse(QEvent::MouseButtonPress, {2, 2});
    EXPECT_TRUE(shell_.Requests().empty()) << "opened on press";
    Mouse(QEvent::MouseButtonRelease, {2, 2});
    EXPECT_EQ(shell_.Requests().size(), 1u);

    // Released away from the link: no click.
    Mouse(QEvent::MouseButtonPress, {2, 2});
    // The event still goes to the link, as it does in Qt while a widget holds the mouse after a
    // press; only its position is 50 pixels past the right edge.
    Mouse(QEvent::MouseButtonRelease, {link_.width() + 50, 2});
    EXPECT_EQ(shell_.Requests().size(), 1u);

    link_.SetStyle(0, CHyperLink::kOpenOnPress);
    Mouse(QEvent::MouseButtonPress, {2, 2});
    EXPECT_EQ(shell_.Requests().size(), 2u);
    // The release that follows an opening press must not open the link a second time.
    Mouse(QEvent::MouseButtonRelease, {2, 2});
    EXPECT_EQ(shell_.Requests().size(), 2u);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&link_, &space);
    EXPECT_EQ(shell_.Requests().size(), 3u);
}

// Walks one link through its states in order, each step building on the styles set before. The
// focus colour comes before the visited one, and the visited one before the normal one.
TEST_F(HyperLinkTest, ColourFollowsPointerFocusAndVisitedState) {
    EXPECT_EQ(link_.TextColour(), CHyperLink::kNormalTextColour);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), link_.mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&link_, &move);
    // No event loop runs here, so events posted to the link are delivered by hand before its state
    // is checked.
    QCoreApplication::sendPostedEvents(&link_);
    EXPECT_TRUE(link_.PointerInside());
    EXPECT_EQ(link_.TextColour(), CHyperLink::kNormalTextColour) << "hover without bit 2";
    link_.SetStyle(0, CHyperLink::kHoverColour);
    EXPECT_EQ(link_.TextColour(), CHyperLink::kHoverTextColour);
    EXPECT_EQ(link_.palette().color(QPalette::WindowText), CHyperLink::kHoverTextColour);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link_, &leave);
    QCoreApplication::sendPostedEvents(&link_);
    EXPECT_FALSE(link_.PointerInside());
    EXPECT_EQ(link_.TextColour(), CHyperLink::kNormalTextColour);

    // Sent by hand, so the colour can be checked without the window having to become active.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(&link_, &focusIn);
    EXPECT_EQ(link_.TextColour(), CHyperLink::kFocusTextColour);
    link_.SetStyle(0, CHyperLink::kNoFocusColour);
    EXPECT_EQ(link_.TextColour(), CHyperLink::kNormalTextColour);
    link_.Open();
    EXPECT_EQ(link_.TextColour(), CHyperLink::kVisitedTextColour);
    // The first argument removes style bits and the second adds them. With the ban on the focus
    // colour gone, the focused link shows it again although it has been visited.
    link_.SetStyle(CHyperLink::kNoFocusColour, 0);
    EXPECT_EQ(link_.TextColour(), CHyperLink::kFocusTextColour);
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&link_, &focusOut);
    EXPECT_EQ(link_.TextColour(), CHyperLink::kVisitedTextColour);
}

TEST_F(HyperLinkTest, SetStyleReportsOverlapAndFollowsTheUnderline) {
    // Bit 1 is both removed and added: the call returns 0 and the style stays 21, underline
    // included.
    EXPECT_EQ(link_.SetStyle(1, 1), 0);
    EXPECT_EQ(link_.Style(), 1u + 4u + 16u);
    // Here the bits do not overlap: 21 loses 1 and gains 2, which gives 22, and the underline goes
    // with bit 1.
    EXPECT_EQ(link_.SetStyle(1, 2), 1);
    EXPECT_EQ(link_.Style(), 2u + 4u + 16u);
    EXPECT_FALSE(link_.font().underline());
    link_.SetStyle(0, 1);
    EXPECT_TRUE(link_.font().underline());
}

class AboutDialogTest : public ::testing::Test {
protected:
    FakeShell shell_;
    ScriptedMessageBoxes boxes_;
};

// The dialog is built but not shown; texts, links and sizes are read from its controls.
TEST_F(AboutDialogTest, ShowsVersionBuildStampAndBothLinks) {
    CAboutDialog about(shell_, boxes_);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tapewise"));
    EXPECT_EQ(CAboutDialog::VersionLine(), "Tapewise Version 1.51 (2010.02.22)");
    const QString build = QString::fromStdString(CAboutDialog::BuildLine());
    // Only the form of the stamp is checked, not a fixed date. The day may start with a space,
    // because the compiler's __DATE__ pads days below 10 that way, as in "Feb  5 2010".
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(^Last compiled:  [A-Z][a-z]{2} [ 123]\d \d{4} \d\d:\d\d:\d\d$)"))
            .match(build)
            .hasMatch())
        << build.toStdString();
    EXPECT_EQ(static_cast<QLabel*>(about.Control(CAboutDialog::kVersionLineId))->text(),
              QStringLiteral("Tapewise Version 1.51 (2010.02.22)"));
    EXPECT_EQ(static_cast<QLabel*>(about.Control(CAboutDialog::kBuildLineId))->text(), build);

    CHyperLink* mail = about.MailLink();
    EXPECT_EQ(mail->text(), QStringLiteral("tapewise@tapewise.org"));
    EXPECT_EQ(mail->Target(), "mailto:tapewise@tapewise.org");
    CHyperLink* home = about.HomePageLink();
    EXPECT_EQ(home->text(), QStringLiteral("tapewise.org"));
    EXPECT_EQ(home->Target(), "http://tapewise.org");
    for (CHyperLink* link : {mail, home}) {
        // The default 21 plus the bits 2 and 64, so 87.
        EXPECT_EQ(link->Style(), 1u + 2u + 4u + 16u + 64u);
        // The dialog is not on screen, so isVisible would be false for every control. This asks
        // whether the link would appear once the dialog does.
        EXPECT_TRUE(link->isVisibleTo(&about)) << link->Target();
        EXPECT_EQ(link->size(), link->sizeHint()) << link->Target();
    }

    home->Open();
    ASSERT_EQ(shell_.Requests().size(), 1u);
    EXPECT_EQ(shell_.Requests()[0].target, "http://tapewise.org");
}

// ShowHelp gives the test no pointer to its window while it runs, so the helpers search the
// application's top-level widgets for a visible one.
class HelpDialogTest : public ::testing::Test {
protected:
    static int OpenHelpWindows() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CHelpDialog*>(w) && w->isVisible()) ++count;
        return count;
    }
    static CHelpDialog* OpenHelpWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* help = qobject_cast<CHelpDialog*>(w); help && help->isVisible()) return help;
        return nullptr;
    }
};

TEST_F(HelpDialogTest, HoldsTheHelpTextFollowedByTheUsage) {
    const std::string help = LoadTextResource(138);
    const std::string usage = LoadTextResource(137);
    // Both parts must have content; otherwise the comparison below could pass on empty strings.
    ASSERT_FALSE(help.empty());
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(CHelpDialog::HelpText(), help + usage);
    CHelpDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Help"));
    EXPECT_TRUE(dialog.TextControl()->isReadOnly());
    QString shown = QString::fromStdString(help + usage);
    // The text control returns its lines joined by a plain line feed, so the expected text is
    // brought to the same form.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(dialog.TextControl()->toPlainText(), shown);
}

TEST_F(HelpDialogTest, UsageLinesStandWholeInAFixedWidthFontWithEightColumnTabs) {
    CHelpDialog dialog;
    dialog.show();
    // Lets the shown window settle at its size first, since the width decides where lines would
    // wrap.
    QCoreApplication::processEvents();
    QPlainTextEdit* text = dialog.TextControl();
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch()) << text->font().family().toStdString();
    EXPECT_DOUBLE_EQ(text->tabStopDistance(),
                     8 * QFontMetricsF(text->font()).horizontalAdvance(QLatin1Char(' ')));
    // Every line of the usage part is laid out as one line: nothing of its columns wraps.
    QString usage = QString::fromStdString(LoadTextResource(137));
    usage.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const int usageLines = static_cast<int>(usage.count(QLatin1Char('\n')));
    // The usage stands at the end of the text, so the check walks backwards from the last block
    // for as many blocks as the usage has line feeds.
    QTextBlock block = text->document()->lastBlock();
    int checked = 0;
    for (; block.isValid() && checked < usageLines; block = block.previous(), ++checked) {
        ASSERT_NE(block.layout(), nullptr);
        EXPECT_LE(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
    // Catches a loop that ran out of blocks early and so checked too little; one line fewer than
    // counted is accepted.
    EXPECT_GE(checked, usageLines - 1);
}

TEST_F(HelpDialogTest, F1InsideTheHelpWindowOpensNoSecondOne) {
    EXPECT_FALSE(CHelpDialog::IsOpen());
    bool checked = false;
    // ShowHelp blocks until the window closes, so this is scheduled first and runs inside its
    // modal loop.
    QTimer::singleShot(0, [&] {
        CHelpDialog* help = OpenHelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(CHelpDialog::IsOpen());
        // A window's shortcut answers only while that window is active, so F1 could otherwise be
        // lost.
        QApplication::setActiveWindow(help);
        auto* shortcut = help->findChild<QShortcut*>();
        ASSERT_NE(shortcut, nullptr);
        QSignalSpy activated(shortcut, &QShortcut::activated);
        // Should F1 open a second window, its modal loop runs this, which closes it again so
        // that the test fails instead of hanging.
        bool secondOpened = false;
        QTimer::singleShot(0, help, [&secondOpened, help] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* other = qobject_cast<CHelpDialog*>(w);
                    other && other != help && other->isVisible()) {
                    secondOpened = true;
                    other->reject();
                }
        });
        // The shortcut's handler runs inside this call; had it opened a window, its modal
        // loop would still be running here.
        QTest::keyClick(help->TextControl(), Qt::Key_F1);
        EXPECT_EQ(activated.count(), 1) << "F1 did not reach the Help command";
        EXPECT_FALSE(secondOpened);
        EXPECT_EQ(OpenHelpWindows(), 1);
        // A direct request while the window is open returns Rejected at once and leaves the count
        // at one.
        EXPECT_EQ(CHelpDialog::ShowHelp(), QDialog::Rejected);
        EXPECT_EQ(OpenHelpWindows(), 1);
        checked = true;
        // Ends the modal loop; the outer ShowHelp then returns Accepted. The flag set just before
        // shows that all steps above were reached.
        help->accept();
    });
    EXPECT_EQ(CHelpDialog::ShowHelp(), QDialog::Accepted);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(CHelpDialog::IsOpen());

    // Closed, the mark is gone: the next request opens a window again.
    bool reopened = false;
    // The result is noted inside the loop, because the window is closed again by the time ShowHelp
    // returns.
    QTimer::singleShot(0, [&] {
        reopened = OpenHelpWindow() != nullptr;
        if (CHelpDialog* help = OpenHelpWindow()) help->reject();
    });
    EXPECT_EQ(CHelpDialog::ShowHelp(), QDialog::Rejected);
    EXPECT_TRUE(reopened);
}

// The message appears for a run counter of 1 or less, 0 and negative values included, and only
// without a command line. A first run with options shows nothing.
TEST(Welcome, ShownOnlyOnTheFirstStartWithoutCommandLine) {
    const struct {
        int runCounter;
        bool present;
        bool shown;
    } cases[] = {{0, false, true}, {1, false, true}, {2, false, false},
                 {1, true, false}, {7, true, false}, {-3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("run " + std::to_string(c.runCounter) + (c.present ? " with options" : ""));
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(ShowWelcome(c.runCounter, c.present, boxes), c.shown);
        // The return value and the number of boxes must agree: one box when shown, none otherwise.
        EXPECT_EQ(boxes.Count(), c.shown ? 1u : 0u);
    }
}

TEST(Welcome, ShowsTheWelcomeTextCaptionedWithProductAndVersion) {
    ScriptedMessageBoxes boxes;
    // Stops the test here if nothing was shown, since the next line reads the first box.
    ASSERT_TRUE(ShowWelcome(1, false, boxes));
    const ShownBox box = boxes.Shown().at(0);
    EXPECT_EQ(box.caption, "Tapewise 1.51");
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_FALSE(box.alert);
    EXPECT_EQ(
        box.text,
        "Welcome to Tapewise\n\nA few important notes:\n"
        "- before you start recording, you should\n  choose format in which you want the\n"
        "  audio data should be saved\n- all active elements of main window have\n"
        "  a tooltips - if you stop mouse pointer\n  above that element, you will see a short\n"
        "  description about it\n- popup menu is available on right mouse\n  button\n"
        "- pressing F1 key you can open help");
}

}  // namespace
}  // namespace tw

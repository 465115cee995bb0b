/*
 * These tests drive the dialog that shows a long text with a caption and an icon. Most fill it
 * through SetContent and then look up its controls by number to check text, picture, scrolling and
 * font; one goes through the blocking Show call and has to press OK from inside it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/CLongMessageDlg.h"
#include "app/FixedWidthText.h"
#include "resources/TextResources.h"

using namespace tw;

namespace {

// The lines are many enough to need vertical scrolling, and their leading tabs and CR LF endings
// let a test see that tabs stay and carriage returns go.
std::string LongText() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\tline " + std::to_string(i) + " of the usage\r\n";
    return text;
}

TEST(LongMessageDlg, ShowsCaptionIconAndReadOnlyScrollableText) {
    CLongMessageDlg dlg;
    dlg.SetContent("Tapewise - 2 incorrect parameters found.", LongText(), MsgIcon::Warning);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Tapewise - 2 incorrect parameters found.");
    auto* text = qobject_cast<QPlainTextEdit*>(dlg.Control(CLongMessageDlg::kTextId));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0) << "200 lines do not fit";
    const QString shown = text->toPlainText();
    EXPECT_FALSE(shown.contains('\r'));
    EXPECT_TRUE(shown.startsWith("\tline 0 of the usage\n\tline 1"));
    auto* icon = qobject_cast<QLabel*>(dlg.Control(CLongMessageDlg::kIconId));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_NE(dlg.Control(CLongMessageDlg::kOkId), nullptr);
    EXPECT_EQ(dlg.Control(999), nullptr);
    EXPECT_FALSE(dlg.grab().isNull());
}

TEST(LongMessageDlg, EachIconStyleHasItsPictureAndNoneHasNone) {
    CLongMessageDlg dlg;
    auto* icon = qobject_cast<QLabel*>(dlg.Control(CLongMessageDlg::kIconId));
    std::vector<QImage> pictures;
    for (MsgIcon style :
         {MsgIcon::Error, MsgIcon::Question, MsgIcon::Warning, MsgIcon::Information}) {
        dlg.SetContent("c", "t", style);
        ASSERT_FALSE(icon->pixmap().isNull());
        pictures.push_back(icon->pixmap().toImage());
    }
    // Comparing every pair, six for four pictures, catches two styles that share one picture.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    // The dialog still holds the Information picture here, so this also proves that an old picture
    // is cleared.
    dlg.SetContent("c", "t", MsgIcon::None);
    EXPECT_TRUE(icon->pixmap().isNull());
}

TEST(LongMessageDlg, ShowIsModalAndReturnsWhenOkIsPressed) {
    CLongMessageDlg dlg;
    bool wasModal = false;
    // The click must be queued before Show, which does not return until the dialog closes; the
    // zero timer fires inside the dialog's own event loop. Without it the test would hang.
    QTimer::singleShot(0, &dlg, [&] {
        wasModal = dlg.isVisible() && dlg.isModal();
        qobject_cast<QPushButton*>(dlg.Control(CLongMessageDlg::kOkId))->click();
    });
    dlg.Show("Tapewise - Incorrect command-line options", "Usage", MsgIcon::Warning);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(LongMessageDlg, TheUsageNeedsNoSidewaysScrollingAndItsTabsKeepColumns) {
    CLongMessageDlg dlg;
    dlg.SetContent("Tapewise - Command-line options", LoadTextResource(kUsageTextId),
                   MsgIcon::Information);
    dlg.show();
    // Pending layout events must be handled before the scroll range below is meaningful.
    QCoreApplication::processEvents();
    auto* text = qobject_cast<QPlainTextEdit*>(dlg.Control(CLongMessageDlg::kTextId));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch()) << text->font().family().toStdString();
    const double space = QFontMetricsF(text->font()).horizontalAdvance(QLatin1Char(' '));
    EXPECT_DOUBLE_EQ(text->tabStopDistance(), 8 * space);
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0)
        << "window " << dlg.width() << " px wide for " << WidestLineColumns(text->toPlainText())
        << " columns of " << space << " px";
    // Tabs advance to the next multiple of 8: the first line is 8 + 2 = 10 columns wide, the
    // second goes from 7 to 8 and ends at 9, and the third goes from 8 to 16 and ends at 17, the
    // widest.
    EXPECT_EQ(WidestLineColumns("\tab\n1234567\tx\n12345678\ty"), 17);
}

}  // namespace

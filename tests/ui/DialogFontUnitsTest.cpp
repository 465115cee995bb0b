/*
 * Checks how dialog units are derived from a font and how they turn the main dialog's template
 * into pixel rectangles.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "resources/MainDialogTemplate.h"
#include "ui/DialogFontUnits.h"

using namespace tw;

namespace {

TEST(DialogFontUnits, BaseUnitsComeFromTheFontsLettersAndHeight) {
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const DialogUnits units = DialogUnitsOf(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, which is then halved and rounded
    // up: 403 pixels give 15, and (15 + 1) / 2 = 8.
    EXPECT_EQ(units.BaseX(), (letters / 26 + 1) / 2);
    EXPECT_EQ(units.BaseY(), metrics.height());
    QFont bigger = font;
    bigger.setPixelSize(26);
    EXPECT_GT(DialogUnitsOf(bigger).BaseX(), units.BaseX());
}

TEST(DialogFontUnits, ControlRectsAndDialogSizeFollowTheUnits) {
    // Fixed units make the expected pixels independent of the installed fonts.
    const DialogUnits units(6, 13);
    const DialogTemplate& dialog = MainDialogTemplate();
    const ControlTemplate* scope = dialog.Find(1016);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(ControlRect(units, *scope), QRect(272, 94, 67, 36));
    EXPECT_EQ(DialogSize(units, dialog), QSize(350, 172));
}

}  // namespace

// What the File page refuses: split sizes and close intervals that are not whole numbers
// from 0 to 32767, separators longer than three characters. A refusal shows a warning, puts
// the focus on the field and keeps the sheet open on the page; nothing is stored.

#include <functional>

#include "OptionsTestSupport.h"
#include "app/DataExchange.h"

namespace tw::test {
namespace {

using Sheet = COptionsPropertySheet;
using Page4 = COptionsPropertyPage4;

// Opens each of its tests on a sheet that already shows the File page, over a settings file whose
// contents are known. A test types into a field and presses OK or a tab, then ExpectRefused checks
// the box, the focus and the file together.
class OptionsValidationTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // The file has to be there before Settings() makes the record, since the record reads it
        // then. OptActivePage=1 is what brings the sheet up on the File page, which the last
        // assertion of SetUp confirms.
        WriteFile("[Others]\nOptActivePage=1\nClosePeriod=30\n");
        Settings();
        // Read after Settings(), because making the record raises RunCounter and writes it at
        // once. A reading taken earlier would make Changed() report that item in tests where
        // nothing else was stored.
        before_ = ReadFile();
        sheet_ = MakeSheet();
        sheet_->show();
        sheet_->activateWindow();
        ASSERT_EQ(sheet_->ActiveIndex(), Sheet::kFilePage);
    }

    QLineEdit* Field(int id) const { return sheet_->FilePage()->ControlAs<QLineEdit>(id); }

    // One warning with this text, the focus on `field` with its text selected, the sheet
    // still open on the File page and nothing written.
    void ExpectRefused(QLineEdit* field, const std::string& warning) {
        // The count covers the boxes since the last Clear(), so a test that has already caused a
        // warning must clear boxes_ before calling this again. The assertion also protects the
        // front() call below from an empty list.
        ASSERT_EQ(boxes_.Count(), 1u);
        const ShownBox box = boxes_.Shown().front();
        EXPECT_EQ(box.caption, "Tapewise");
        EXPECT_EQ(box.text, warning);
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_FALSE(box.alert);
        EXPECT_TRUE(sheet_->isVisible());
        EXPECT_EQ(sheet_->ActiveIndex(), Sheet::kFilePage);
        // focusWidget() gives the child of the sheet that holds its focus, even when the window
        // system has not made the window active, so the check does not depend on the desktop.
        EXPECT_EQ(sheet_->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), field->text());
        EXPECT_EQ(Changed(before_, ReadFile()), std::vector<int>{});
    }

    // Has to be read again whenever a test rewrites the file or makes a new settings record.
    FileItems before_;
    // Destroyed before the settings record and the boxes of the base class, both of which the
    // sheet uses.
    std::unique_ptr<Sheet> sheet_;
};

TEST_F(OptionsValidationTest, SplitSizeOf40000IsRefusedOnOk) {
    QLineEdit* split = Field(Page4::kSplitSizeId);
    Retype(split, "40000");
    sheet_->OkButton()->click();
    ExpectRefused(split, DataExchange::OutOfRangeText(0, 32767));

    // Corrected, the same sheet closes with OK and stores the page.
    boxes_.Clear();
    // Retype deletes the refused 40000 first; 32767 is the largest value accepted, so this also
    // tests the upper limit.
    Retype(split, "32767");
    sheet_->OkButton()->click();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_FALSE(sheet_->isVisible());
    EXPECT_EQ(sheet_->Result(), Sheet::kIdOk);
    EXPECT_EQ(FileValue(item::SplitSizeValue), "32767");
}

TEST_F(OptionsValidationTest, LeavingThePageWithARefusedValueStaysOnIt) {
    QLineEdit* split = Field(Page4::kSplitSizeId);
    Retype(split, "40000");
    ClickTab(*sheet_, Sheet::kMiscPage);
    ExpectRefused(split, DataExchange::OutOfRangeText(0, 32767));
    // The refusal comes before the other page is shown at all, not after a switch there and back.
    // A change of page asked for by code is held back in the same way and reports false.
    EXPECT_FALSE(sheet_->MiscPage()->WasShown());
    EXPECT_FALSE(sheet_->SetActivePage(Sheet::kAdvancedPage));
    EXPECT_EQ(sheet_->ActiveIndex(), Sheet::kFilePage);

    // Cancel still leaves, writing only the page that shows.
    sheet_->CancelButton()->click();
    EXPECT_FALSE(sheet_->isVisible());
    // Cancel writes the number of the page that shows, which is 1, the same as SetUp put in the
    // file, so the comparison finds no difference.
    EXPECT_EQ(Changed(before_, ReadFile()), std::vector<int>{});
    EXPECT_EQ(FileValue(item::OptActivePage), "1");
}

// The warning about a refused value shows over the page it is about, not over the page the
// user wanted to go to.
class PageNotingBoxes final : public MessageBoxes {
public:
    // Must be set before a box can appear, since calling an empty std::function throws.
    std::function<void()> onAsk;
    // Runs the callback while the sheet is still waiting for its answer, so the callback sees the
    // sheet as the user would see it behind the warning.
    MsgAnswer Ask(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        onAsk();
        return MsgAnswer::Ok;
    }
    void Alert(const std::string&, const std::string&, MsgIcon) override {}
};

// Built on the plain fixture because the sheet needs this test's own boxes object in place of
// boxes_. That object is declared before the sheet so that it outlives it.
TEST_F(OptionsTest, RefusalWarningShowsOverThePageBeingLeft) {
    WriteFile("[Others]\nOptActivePage=1\n");
    PageNotingBoxes boxes;
    Sheet sheet(&Settings(), boxes, InputDeviceList{});
    sheet.show();
    std::vector<QWidget*> showing;
    // The page is noted inside the callback; looking after the click would show only where the
    // sheet ended up, not what stood behind the warning.
    boxes.onAsk = [&] { showing.push_back(sheet.Tabs()->currentWidget()); };
    Retype(sheet.FilePage()->ControlAs<QLineEdit>(Page4::kClosePeriodId), "x");
    ClickTab(sheet, Sheet::kAdvancedPage);
    ASSERT_EQ(showing.size(), 1u);
    EXPECT_EQ(showing.front(), sheet.FilePage());
    EXPECT_TRUE(sheet.FilePage()->isVisible());
    EXPECT_FALSE(sheet.AdvancedPage()->isVisible());
}

TEST_F(OptionsValidationTest, NumberFieldLimits) {
    // Both texts must outlive the table, which keeps bare pointers into them.
    const std::string notNumber = DataExchange::NotAWholeNumberText();
    const std::string outOfRange = DataExchange::OutOfRangeText(0, 32767);
    const struct {
        const char* typed;
        const char* refusal;  // null: accepted
        const char* stored;
    } cases[] = {
        {"0", nullptr, "0"},
        {"32767", nullptr, "32767"},
        {" 45 ", nullptr, "45"},
        {"+7", nullptr, "7"},
        {"32768", outOfRange.c_str(), nullptr},
        {"-1", outOfRange.c_str(), nullptr},
        {"99999999999999999999", outOfRange.c_str(), nullptr},
        {"", notNumber.c_str(), nullptr},
        {"abc", notNumber.c_str(), nullptr},
        {"12s", notNumber.c_str(), nullptr},
        {"1.5", notNumber.c_str(), nullptr},
        {"+-3", notNumber.c_str(), nullptr},
    };
    // Runs the twelve rows against both number fields, as they share the limits. Blanks around a
    // number and one leading plus are accepted and dropped on storing, so " 45 " becomes 45. A
    // number too long for an int, such as the one of twenty nines, gets the range warning, not the
    // one about whole numbers.
    for (const int fieldId : {Page4::kSplitSizeId, Page4::kClosePeriodId}) {
        const int item = fieldId == Page4::kSplitSizeId ? item::SplitSizeValue : item::ClosePeriod;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fieldId == Page4::kSplitSizeId ? "split size" : "interval") +
                         " \"" + c.typed + "\"");
            // A new sheet per row, because an accepted value closes the sheet with OK and a
            // refused one leaves it open.
            auto sheet = MakeSheet();
            sheet->show();
            QLineEdit* field = sheet->FilePage()->ControlAs<QLineEdit>(fieldId);
            Retype(field, c.typed);
            boxes_.Clear();
            sheet->OkButton()->click();
            if (c.refusal == nullptr) {
                EXPECT_EQ(boxes_.Count(), 0u);
                EXPECT_EQ(sheet->Result(), Sheet::kIdOk);
                EXPECT_EQ(FileValue(item), c.stored);
            } else {
                ASSERT_EQ(boxes_.Count(), 1u);
                EXPECT_EQ(boxes_.Shown().front().text, c.refusal);
                EXPECT_TRUE(sheet->isVisible());
                EXPECT_EQ(sheet->focusWidget(), field);
                sheet->CancelButton()->click();
            }
        }
    }
}

// The limit of three applies to typing, but a file can hold a longer text. Such a text is shown
// whole and refused on OK until the user shortens it.
TEST_F(OptionsValidationTest, SeparatorsOfFourCharactersFromTheFileAreRefused) {
    for (const int fieldId : {Page4::kDateSepId, Page4::kTimeSepId}) {
        SCOPED_TRACE(fieldId);
        const std::string key = fieldId == Page4::kDateSepId ? "DateSep" : "TimeSep";
        // The sheet goes first because it holds a pointer to the settings record. The record goes
        // too, so that Settings() makes a new one from the rewritten file.
        sheet_.reset();
        settings_.reset();
        boxes_.Clear();
        WriteFile("[Others]\nOptActivePage=1\n" + key + "=_at_\n");
        Settings();
        before_ = ReadFile();
        sheet_ = MakeSheet();
        sheet_->show();
        QLineEdit* field = Field(fieldId);
        EXPECT_EQ(field->text(), QStringLiteral("_at_")) << "shown whole, not cut";
        // Typing cannot make it longer; deleting is allowed.
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, "x");
        EXPECT_EQ(field->text(), QStringLiteral("_at_"));

        sheet_->OkButton()->click();
        ExpectRefused(field, DataExchange::TooLongText(3));

        boxes_.Clear();
        // The refusal left the whole text selected, and Backspace would then delete all four
        // characters. Moving to the end without marking drops the selection, so one character goes
        // and "_at" remains.
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QStringLiteral("_at"));
        QTest::keyClicks(field, "x");
        EXPECT_EQ(field->text(), QStringLiteral("_at")) << "the limit is back at three";
        sheet_->OkButton()->click();
        EXPECT_EQ(boxes_.Count(), 0u);
        EXPECT_EQ(FileValue(fieldId == Page4::kDateSepId ? item::DateSep : item::TimeSep), "_at");
    }
}

TEST_F(OptionsValidationTest, SeparatorOfFourCharactersPastedIsCutToThree) {
    QLineEdit* time = Field(Page4::kTimeSepId);
    // Selecting the old text lets the insertion replace it; left in place, it would use up part of
    // the three characters.
    time->selectAll();
    time->insert(QStringLiteral("+-+-"));
    EXPECT_EQ(time->text(), QStringLiteral("+-+"));
}

}  // namespace
}  // namespace tw::test

// The pages one by one: loading the stored values, the Default buttons, the File page's
// example and typing limits, the Misc page's device list.

#include <QPushButton>
#include <ctime>

#include "OptionsTestSupport.h"
#include "app/WaveInDeviceList.h"
#include "output/FileNameMarkers.h"
#include "platform/wavein/TestWaveIn.h"

namespace tw::test {
namespace {

using Sheet = COptionsPropertySheet;
using Page1 = COptionsPropertyPage1;
using Page2 = COptionsPropertyPage2;
using Page3 = COptionsPropertyPage3;
using Page4 = COptionsPropertyPage4;

// Every item of the four pages set to a value other than its default.
constexpr const char* kChangedFile =
    "[Priority]\nProcess=2\nConversionThread=1\nRecordingThread=2\nUserIntThread=2\n"
    "[Others]\nShowAllFormats=1\nQuickConvMode=1\nUseToolTips=0\nViewTapewiseIn=0\n"
    "StstemTrayIconFlash=0\nDateSep=.\nTimeSep=:\nTotalBuffTime=9\nUseSystemDateOrder=1\n"
    "AskForOverwrite=0\nRecordingDevice=2\nBeReadyTime=1\nClosePeriod=30\nSplitSizeValue=650\n"
    "SplitSizeUnit=2\nCheckFreeSpace=0\nMixerPath=alsamixer\nMixerArg=-V all\n";

// All pages share one number for their Default button, so the helper works on any of them, and it
// goes through a real click instead of calling the page's code.
void ClickDefault(COptionsPageBase* page) {
    page->ControlAs<QPushButton>(COptionsPageBase::kDefaultButtonId)->click();
}

class OptionsPagesTest : public OptionsTest {
protected:
    // A shown sheet whose pages have all been opened once.
    std::unique_ptr<Sheet> OpenAllPages() {
        auto sheet = MakeSheet();
        sheet->show();
        // The loop starts at 1 because the sheet opens on page 0 when the file names no active
        // page, as with kChangedFile. Afterwards page 0 is in front again, so a test that needs
        // another page in front must click its tab itself.
        for (int page = 1; page < Sheet::kPageCount; ++page) {
            ClickTab(*sheet, page);
        }
        ClickTab(*sheet, 0);
        return sheet;
    }
};

TEST_F(OptionsPagesTest, UserInterfacePageShowsStoredValuesAndDefaults) {
    WriteFile(kChangedFile);
    auto sheet = OpenAllPages();
    Page1* page = sheet->UserInterfacePage();
    // QAbstractButton is the common base of radio buttons and check boxes, so one helper reads
    // both kinds.
    auto checked = [page](int id) { return page->ControlAs<QAbstractButton>(id)->isChecked(); };
    // The stored ViewTapewiseIn=0 selects the taskbar button; the default selects the system tray.
    EXPECT_TRUE(checked(Page1::kTaskbarId));
    EXPECT_FALSE(checked(Page1::kSystemTrayId));
    EXPECT_FALSE(checked(Page1::kUseToolTipsId));
    EXPECT_FALSE(checked(Page1::kTrayIconFlashId));
    EXPECT_FALSE(checked(Page1::kAskForOverwriteId));
    EXPECT_FALSE(checked(Page1::kCheckFreeSpaceId));

    ClickDefault(page);
    EXPECT_FALSE(checked(Page1::kTaskbarId));
    EXPECT_TRUE(checked(Page1::kSystemTrayId));
    EXPECT_FALSE(checked(Page1::kBothId));
    EXPECT_TRUE(checked(Page1::kUseToolTipsId));
    EXPECT_TRUE(checked(Page1::kTrayIconFlashId));
    EXPECT_TRUE(checked(Page1::kAskForOverwriteId));
    EXPECT_TRUE(checked(Page1::kCheckFreeSpaceId));
    // Starting from -1 keeps a failed read from passing as the stored 0.
    int value = -1;
    Settings().GetInt(item::UseToolTips, value);
    EXPECT_EQ(value, 0) << "Default reaches only the controls";
}

// The close interval is the one field of this page that Default leaves alone: it stays at 30 while
// the split size, unit, separators and date order go back to their defaults.
TEST_F(OptionsPagesTest, FileDefaultKeepsTheStoredCloseInterval) {
    WriteFile(kChangedFile);
    auto sheet = OpenAllPages();
    ClickTab(*sheet, Sheet::kFilePage);
    Page4* page = sheet->FilePage();
    auto text = [page](int id) { return page->ControlAs<QLineEdit>(id)->text().toStdString(); };
    auto* unit = page->ControlAs<QComboBox>(Page4::kSplitUnitId);
    auto* order = page->ControlAs<QCheckBox>(Page4::kSystemDateOrderId);
    EXPECT_EQ(text(Page4::kSplitSizeId), "650");
    // The stored unit is the index in the combo box: 2 shows "MB" and 0 shows "Bytes".
    EXPECT_EQ(unit->currentText(), QStringLiteral("MB"));
    EXPECT_TRUE(order->isChecked());
    EXPECT_EQ(text(Page4::kDateSepId), ".");
    EXPECT_EQ(text(Page4::kTimeSepId), ":");
    EXPECT_EQ(text(Page4::kClosePeriodId), "30");

    ClickDefault(page);
    EXPECT_EQ(text(Page4::kSplitSizeId), "0");
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_EQ(unit->currentText(), QStringLiteral("Bytes"));
    EXPECT_FALSE(order->isChecked());
    EXPECT_EQ(text(Page4::kDateSepId), "-");
    EXPECT_EQ(text(Page4::kTimeSepId), "-");
    EXPECT_EQ(text(Page4::kClosePeriodId), "30");

    // And OK stores the defaults with the interval as it was.
    sheet->OkButton()->click();
    // The file is examined only after OK, since a click on Default changes the controls and not
    // the stored values.
    EXPECT_EQ(FileValue(item::DateSep), "-");
    EXPECT_EQ(FileValue(item::SplitSizeValue), "0");
    EXPECT_EQ(FileValue(item::SplitSizeUnit), "0");
    EXPECT_EQ(FileValue(item::ClosePeriod), "30");
}

TEST_F(OptionsPagesTest, MiscPageShowsStoredValuesAndDefaults) {
    WriteFile(kChangedFile);
    auto sheet = OpenAllPages();
    Page2* page = sheet->MiscPage();
    auto* slider = page->ControlAs<QSlider>(Page2::kBeReadyTimeId);
    auto* devices = page->ControlAs<QComboBox>(Page2::kDeviceListId);
    auto text = [page](int id) { return page->ControlAs<QLineEdit>(id)->text().toStdString(); };
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 9);
    EXPECT_EQ(slider->tickInterval(), 1);
    EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Page2::kRecordableFormatsId)->isChecked());
    EXPECT_TRUE(page->ControlAs<QCheckBox>(Page2::kQuickConvModeId)->isChecked());
    EXPECT_EQ(slider->value(), 1);
    // Entry 0 is the system's choice, so the stored 2 means the second real device.
    EXPECT_EQ(devices->currentText(), QStringLiteral("Line B"));
    EXPECT_EQ(text(Page2::kMixerPathId), "alsamixer");
    EXPECT_EQ(text(Page2::kMixerArgId), "-V all");

    ClickDefault(page);
    std::string defaultPath, defaultArg;
    // The last argument asks for the item's default instead of the stored "alsamixer", so the test
    // does not repeat the default texts.
    Settings().GetString(item::MixerPath, defaultPath, true);
    Settings().GetString(item::MixerArg, defaultArg, true);
    EXPECT_TRUE(page->ControlAs<QRadioButton>(Page2::kAllFormatsId)->isChecked());
    EXPECT_FALSE(page->ControlAs<QRadioButton>(Page2::kRecordableFormatsId)->isChecked());
    EXPECT_FALSE(page->ControlAs<QCheckBox>(Page2::kQuickConvModeId)->isChecked());
    EXPECT_EQ(slider->value(), 5);
    EXPECT_EQ(devices->currentIndex(), 0);
    EXPECT_EQ(devices->currentText(), QStringLiteral("[Use available device]"));
    EXPECT_EQ(text(Page2::kMixerPathId), defaultPath);
    EXPECT_EQ(text(Page2::kMixerArgId), defaultArg);
}

TEST_F(OptionsPagesTest, AdvancedPageShowsStoredValuesAndDefaults) {
    WriteFile(kChangedFile);
    auto sheet = OpenAllPages();
    Page3* page = sheet->AdvancedPage();
    // For each slider the stored value differs from the default, so a slider that Default failed
    // to reset would be noticed. The process priority defaults to 1, the three thread priorities
    // to 0 and the buffer time to 5.
    const struct {
        int id;
        int maximum;
        bool ticks;
        int stored;
        int byDefault;
    } sliders[] = {
        {Page3::kProcessId, 2, true, 2, 1},           {Page3::kRecordingThreadId, 2, false, 2, 0},
        {Page3::kConversionThreadId, 2, false, 1, 0}, {Page3::kUserIntThreadId, 2, true, 2, 0},
        {Page3::kTotalBuffTimeId, 9, true, 9, 5},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.id);
        auto* slider = page->ControlAs<QSlider>(s.id);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_EQ(slider->tickPosition() != QSlider::NoTicks, s.ticks);
        EXPECT_EQ(slider->value(), s.stored);
    }
    ClickDefault(page);
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(page->ControlAs<QSlider>(s.id)->value(), s.byDefault);
    }
}

TEST_F(OptionsPagesTest, DefaultOnOnePageLeavesTheOtherPagesAlone) {
    WriteFile(kChangedFile);
    auto sheet = OpenAllPages();
    ClickDefault(sheet->AdvancedPage());
    // OK stores the values of all pages, so this shows both that the Advanced defaults reach the
    // file and that the other pages write back what they had loaded.
    sheet->OkButton()->click();
    EXPECT_EQ(FileValue(item::Process), "1");
    EXPECT_EQ(FileValue(item::TotalBuffTime), "5");
    EXPECT_EQ(FileValue(item::UseToolTips), "0");
    EXPECT_EQ(FileValue(item::BeReadyTime), "1");
    EXPECT_EQ(FileValue(item::SplitSizeValue), "650");
}

// Values the user interface never produces: the controls show what they can, and what the
// user did not change is not lost.
TEST_F(OptionsPagesTest, ValuesOutsideTheControlsShowAsTheirDefaults) {
    // Read from the file, a value no control can show is the item's default; a device
    // number has no fixed range (the device may be unplugged just now).
    WriteFile(
        "[Priority]\nProcess=7\n[Others]\nViewTapewiseIn=5\nSplitSizeUnit=9\n"
        "RecordingDevice=6\n");
    auto sheet = OpenAllPages();
    EXPECT_TRUE(
        sheet->UserInterfacePage()->ControlAs<QRadioButton>(Page1::kSystemTrayId)->isChecked());
    EXPECT_EQ(sheet->FilePage()->ControlAs<QComboBox>(Page4::kSplitUnitId)->currentIndex(), 0);
    // The stored 6 counts the system entry as 0, so it means device 5 when counting from 0. An
    // index of -1 leaves the box without a selection instead of quietly showing another device.
    EXPECT_EQ(sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId)->currentIndex(), -1)
        << "device 5 is not in a list of two devices";
    EXPECT_EQ(sheet->AdvancedPage()->ControlAs<QSlider>(Page3::kProcessId)->value(), 1);
    sheet->OkButton()->click();
    // OK replaces the unusable values by the defaults the controls showed. The device number is
    // the exception: no selection must not be written over the stored 6.
    EXPECT_EQ(FileValue(item::ViewTapewiseIn), "1");
    EXPECT_EQ(FileValue(item::SplitSizeUnit), "0");
    EXPECT_EQ(FileValue(item::RecordingDevice), "6") << "an unplugged device stays chosen";
    EXPECT_EQ(FileValue(item::Process), "1");
}

TEST_F(OptionsPagesTest, DeviceListNamesEveryAnsweringDeviceAfterTheSystemChoice) {
    WriteFile("[Others]\nOptActivePage=2\nRecordingDevice=3\n");
    // The counter is captured by reference and therefore has to outlive the sheet, which may call
    // the function again later.
    int calls = 0;
    auto sheet = MakeSheet([&calls] {
        ++calls;
        return std::vector<InputDevice>{"HDA Intel PCH", "USB Microphone", "Webcam C920"};
    });
    // OptActivePage=2 opens the Misc page at once, so no tab click is needed before its list is
    // read.
    sheet->show();
    auto* list = sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_EQ(entries, (QStringList{"[Use available device]", "HDA Intel PCH", "USB Microphone",
                                    "Webcam C920"}));
    // The stored 3 is the third device, because the system entry takes index 0.
    EXPECT_EQ(list->currentIndex(), 3);
    EXPECT_EQ(calls, 1);
    ClickDefault(sheet->MiscPage());
    EXPECT_EQ(calls, 2) << "the list is filled anew with the controls";
    // The list is cleared before it is filled again; appending the three devices would have given
    // more than four entries.
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 0);
}

// The stored key decides which entry is the chosen device, wherever it now is in the list.
TEST_F(OptionsPagesTest, DeviceListKeepsTheChosenDeviceByItsKey) {
    // The order differs from the stored positions on purpose: with the system entry at 0, "webcam"
    // is entry 1, "hda" is 2 and "usb" is 3.
    const InputDeviceList devices = [] {
        return std::vector<InputDevice>{
            {"Webcam C920", "webcam"}, {"HDA Intel PCH", "hda"}, {"USB Microphone", "usb"}};
    };
    // One round trip: the text in the file, the entry the list then shows, and the position and
    // key found in the file after OK.
    struct Case {
        const char* stored;
        int shown;
        const char* position;  // after OK without a change
        const char* key;
    };
    // In the first case the key "usb" beats the stored position 1, so entry 3 is shown and
    // position 3 is written. In the second no device has the key "gone", so nothing is selected
    // and both stored values survive. In the third there is no key, so position 2 decides, and OK
    // adds the key "hda".
    for (const Case& c : {Case{"RecordingDevice=1\nRecordingDeviceName=usb\n", 3, "3", "usb"},
                          Case{"RecordingDevice=2\nRecordingDeviceName=gone\n", -1, "2", "gone"},
                          Case{"RecordingDevice=2\n", 2, "2", "hda"}}) {
        settings_.reset();  // read the file anew
        WriteFile(std::string("[Others]\nOptActivePage=2\n") + c.stored);
        auto sheet = MakeSheet(devices);
        sheet->show();
        auto* list = sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId);
        EXPECT_EQ(list->currentIndex(), c.shown) << c.stored;
        sheet->OkButton()->click();
        EXPECT_EQ(FileValue(item::RecordingDevice), c.position) << c.stored;
        EXPECT_EQ(FileValue(item::RecordingDeviceName), c.key) << c.stored;
    }
    settings_.reset();
    WriteFile("[Others]\nOptActivePage=2\nRecordingDevice=1\nRecordingDeviceName=webcam\n");
    auto sheet = MakeSheet(devices);
    sheet->show();
    // A choice by the user must replace both stored values together; changing only the position
    // would leave the key "webcam", and the key would win at the next load.
    sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId)->setCurrentIndex(3);
    sheet->OkButton()->click();
    EXPECT_EQ(FileValue(item::RecordingDevice), "3");
    EXPECT_EQ(FileValue(item::RecordingDeviceName), "usb") << "the chosen entry's key is kept";
    // The old sheet is destroyed before the settings are reset, the same order as in the loop
    // above, where the sheet ends with each pass.
    sheet.reset();
    settings_.reset();
    WriteFile("[Others]\nOptActivePage=2\nRecordingDevice=3\nRecordingDeviceName=usb\n");
    sheet = MakeSheet(devices);
    sheet->show();
    sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId)->setCurrentIndex(0);
    sheet->OkButton()->click();
    // Position 0 has to clear the key too, or the earlier "usb" would bring that device back at
    // the next load.
    EXPECT_EQ(FileValue(item::RecordingDevice), "0");
    EXPECT_EQ(FileValue(item::RecordingDeviceName), "") << "the system's choice has no key";
}

TEST_F(OptionsPagesTest, DeviceListFromTheWaveInput) {
    WriteFile("[Others]\nOptActivePage=2\nRecordingDevice=1\n");
    auto sheet = MakeSheet(WaveInDeviceList(std::make_shared<wavein::TestWaveInService>("tone")));
    sheet->show();
    auto* list = sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId);
    // The system entry plus the single test device. The assertion stops the test before entry 1 is
    // read if that entry does not exist.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->itemText(1).startsWith(QStringLiteral("Tapewise test input (")));
    EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(OptionsPagesTest, DeviceListWithoutDevicesHoldsOnlyTheSystemChoice) {
    WriteFile("[Others]\nOptActivePage=2\n");
    // With no source of devices at all, the sheet must still open and offer the system's choice,
    // selected.
    auto sheet = MakeSheet(InputDeviceList{});
    sheet->show();
    auto* list = sheet->MiscPage()->ControlAs<QComboBox>(Page2::kDeviceListId);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentIndex(), 0);
}

// Fixture for the File page's live example: it opens the sheet directly on that page and compares
// the example label with the expansion functions for file names.
class OptionsExampleTest : public OptionsTest {
protected:
    // The file has to be written before the sheet is made, because OptActivePage=1 decides that
    // the File page is the one shown.
    void SetUp() override {
        OptionsTest::SetUp();
        WriteFile("[Others]\nOptActivePage=1\n");
        sheet_ = MakeSheet();
        sheet_->show();
        page_ = sheet_->FilePage();
    }

    std::string Example() const {
        return page_->ControlAs<QLabel>(Page4::kExampleId)->text().toStdString();
    }
    QLineEdit* Field(int id) const { return page_->ControlAs<QLineEdit>(id); }

    // Runs `action` (typing, a click) and checks that the example then shows "*d *t" expanded
    // with these controls at some second between the start and the end of the action.
    template <class Action>
    ::testing::AssertionResult ShowsExpansionAfter(Action action, const std::string& dateSep,
                                                   const std::string& timeSep, bool systemOrder) {
        // The example contains the current second, which can change while the action runs. Every
        // second from start to end is therefore tried: an action that begins at 22:31:19 and ends
        // at 22:31:20 may show either time.
        const std::time_t before = std::time(nullptr);
        action();
        const std::time_t after = std::time(nullptr);
        const std::string shown = Example();
        for (std::time_t t = before; t <= after; ++t) {
            std::tm when{};
            localtime_r(&t, &when);
            // The date marker is expanded first and the time marker in the result of that, both
            // from the same moment, as local time.
            const std::string expected =
                ExpandTime(ExpandDate("*d *t", dateSep, systemOrder, when), timeSep, when);
            if (shown == expected) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the example shows \"" << shown << "\"";
    }

    std::unique_ptr<Sheet> sheet_;
    // Points to a page that belongs to sheet_, so it is valid only as long as that sheet exists.
    Page4* page_ = nullptr;
};

TEST_F(OptionsExampleTest, ExampleFollowsTypingAndTheOrderBox) {
    // The stored separators, shown when the page opens.
    EXPECT_TRUE(ShowsExpansionAfter([this] { page_->RefreshControls(); }, "-", "-", false));
    // 19 characters: 10 for the date, 1 space and 8 for the time. Comparing lengths keeps the
    // check independent of the clock.
    EXPECT_EQ(Example().size(), std::string("2010-02-22 22-31-19").size());

    EXPECT_TRUE(
        ShowsExpansionAfter([this] { Retype(Field(Page4::kDateSepId), "."); }, ".", "-", false));
    // The key is added to the "-" already in the field, which makes the separator "-h"; the
    // backspace in the next step takes it away again.
    EXPECT_TRUE(ShowsExpansionAfter([this] { QTest::keyClicks(Field(Page4::kTimeSepId), "h"); },
                                    ".", "-h", false));
    EXPECT_TRUE(ShowsExpansionAfter(
        [this] { QTest::keyClick(Field(Page4::kTimeSepId), Qt::Key_Backspace); }, ".", "-", false));
    // An empty separator is allowed and joins the digits, so the time shrinks to 6 characters and
    // the whole example to 17.
    EXPECT_TRUE(
        ShowsExpansionAfter([this] { Retype(Field(Page4::kTimeSepId), ""); }, ".", "", false));
    EXPECT_EQ(Example().size(), std::string("2010.02.22 223119").size());
    EXPECT_TRUE(ShowsExpansionAfter(
        [this] { page_->ControlAs<QCheckBox>(Page4::kSystemDateOrderId)->click(); }, ".", "",
        true));

    // The controls have changed by now but OK was not pressed, so the settings must still hold the
    // order 0 and the separator "-".
    int stored = -1;
    Settings().GetInt(item::UseSystemDateOrder, stored);
    EXPECT_EQ(stored, 0) << "the example does not store anything";
    std::string sep;
    Settings().GetString(item::DateSep, sep);
    EXPECT_EQ(sep, "-");
}

TEST_F(OptionsExampleTest, ExampleShowsAPercentSignAsTyped) {
    // If the separator were placed in a strftime format, "%Y" would turn into the year; it has to
    // appear literally.
    EXPECT_TRUE(
        ShowsExpansionAfter([this] { Retype(Field(Page4::kDateSepId), "%Y"); }, "%Y", "-", false));
    EXPECT_NE(Example().find("%Y"), std::string::npos);
}

TEST_F(OptionsExampleTest, SeparatorTypingStopsAtThreeCharacters) {
    QLineEdit* date = Field(Page4::kDateSepId);
    Retype(date, "abcdef");
    EXPECT_EQ(date->text(), QStringLiteral("abc"));
    QTest::keyClicks(date, "x");
    EXPECT_EQ(date->text(), QStringLiteral("abc"));
    QTest::keyClick(date, Qt::Key_Backspace);
    // After the backspace leaves "ab" there is room for one character, so "y" is taken and "z" is
    // dropped.
    QTest::keyClicks(date, "yz");
    EXPECT_EQ(date->text(), QStringLiteral("aby"));
}

}  // namespace
}  // namespace tw::test

// The options sheet as a whole: pages and their order, what reaches the settings file on
// Cancel and on OK, the page it opens at, and the modal run.

#include <QPushButton>
#include <QTimer>

#include "OptionsTestSupport.h"

namespace tw::test {
namespace {

using Sheet = COptionsPropertySheet;

// Drives the options sheet through real widgets, with clicked tabs, typed text and pressed
// buttons, and judges it mostly by what then stands in the settings file. A test usually builds a
// sheet over the fixture's settings record, shows it, changes controls and ends it with OK or
// Cancel. The fixture creates that record on first use and keeps it, so a test that prepares the
// file must write it before the record exists. ReadFile and FileValue open the file anew on each
// call, so they see what was really written rather than what the record holds in memory.
TEST_F(OptionsTest, PagesInOrderWithTheirTitlesAndNoApplyButton) {
    auto sheet = MakeSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Options"));
    ASSERT_EQ(sheet->Tabs()->count(), Sheet::kPageCount);
    const char* titles[] = {"User interface", "File", "Misc", "Advanced"};
    const unsigned templates[] = {107, 165, 108, 164};
    for (int i = 0; i < Sheet::kPageCount; ++i) {
        // Titles, template numbers and widgets are compared index by index, so swapping two pages
        // fails here even when both still exist.
        EXPECT_EQ(sheet->Tabs()->tabText(i).toStdString(), titles[i]);
        EXPECT_EQ(sheet->Page(i)->TemplateId(), templates[i]);
        EXPECT_EQ(sheet->Tabs()->widget(i), sheet->Page(i));
    }
    EXPECT_EQ(sheet->Page(Sheet::kFilePage), sheet->FilePage());
    EXPECT_EQ(sheet->Page(Sheet::kMiscPage), sheet->MiscPage());
    // Only direct children count, which leaves out the Default button inside each page. Exactly
    // two buttons therefore means OK and Cancel, with no Apply.
    const auto buttons = sheet->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(sheet->OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(sheet->CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(sheet->OkButton()->isDefault());
}

// Every control the tables name exists with its kind, label and place inside its page, and
// no two controls the user works with overlap.
TEST_F(OptionsTest, PagesHoldEveryControlInsideThePageWithoutOverlaps) {
    auto sheet = MakeSheet();
    struct Expected {
        int page;
        int id;
        const char* className;
        const char* label;  // "" for no label of its own
    };
    // Pages and ids are plain numbers here, not the pages' constants, so renumbering a control
    // fails the test even when its constant is changed along with it.
    const Expected controls[] = {
        {0, 1160, "QRadioButton", "Taskbar"},
        {0, 1159, "QRadioButton", "System tray"},
        {0, 1158, "QRadioButton", "Taskbar and system tray"},
        {0, 1157, "QCheckBox", "Use tooltips"},
        {0, 1161, "QCheckBox", "System tray icon flashing during recording"},
        {0, 1171, "QCheckBox", "Ask if delete existing file"},
        {0, 1030, "QCheckBox", "Show free disk space."},
        {1, 1016, "QLineEdit", ""},
        {1, 1015, "QComboBox", ""},
        {1, 1166, "QCheckBox", "Date fields order from system"},
        {1, 1164, "QLineEdit", ""},
        {1, 1163, "QLineEdit", ""},
        {1, 1165, "QLabel", ""},
        {1, 1014, "QLineEdit", ""},
        {2, 1137, "QRadioButton", "All"},
        {2, 1138, "QRadioButton", "Only supported for recording"},
        {2, 1151, "QCheckBox",
         "Fast (Quick) - faster but with worse quality (not supported by all codecs/formats)"},
        {2, 1184, "QSlider", ""},
        {2, 1185, "QComboBox", ""},
        {2, 1033, "QLineEdit", ""},
        {2, 1032, "QLineEdit", ""},
        {3, 1134, "QSlider", ""},
        {3, 1131, "QSlider", ""},
        {3, 1132, "QSlider", ""},
        {3, 1133, "QSlider", ""},
        {3, 1136, "QSlider", ""},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.id);
        QWidget* w = sheet->Page(e.page)->Control(e.id);
        // Stops the test at a missing control, because the next lines dereference the pointer.
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), e.className);
        // Radio buttons and check boxes both pass this cast. Edits, combo boxes, sliders and the
        // label do not, so their empty label entries are never compared.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Long check box texts are broken into lines to fit.
            EXPECT_EQ(button->text().replace('\n', ' ').toStdString(), e.label);
        }
    }
    for (int p = 0; p < Sheet::kPageCount; ++p) {
        COptionsPageBase* page = sheet->Page(p);
        auto* defaultButton = page->ControlAs<QPushButton>(COptionsPageBase::kDefaultButtonId);
        ASSERT_NE(defaultButton, nullptr);
        EXPECT_EQ(defaultButton->text(), QStringLiteral("Default"));
        std::vector<QWidget*> working;
        // Direct children only, since the inner widgets of a combo box, for example, have geometry
        // relative to their own parent and not to the page.
        for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(page->rect().contains(w->geometry())) << w->metaObject()->className();
            // Plain labels take no focus by default, so they are checked for lying inside the page
            // but may touch other controls.
            if (w->focusPolicy() != Qt::NoFocus) {
                working.push_back(w);
            }
        }
        for (std::size_t a = 0; a < working.size(); ++a) {
            // Starting at a + 1 visits each pair once and never compares a control with itself:
            // three controls give the pairs 0-1, 0-2 and 1-2.
            for (std::size_t b = a + 1; b < working.size(); ++b) {
                EXPECT_FALSE(working[a]->geometry().intersects(working[b]->geometry()))
                    << "page " << p << ": " << working[a]->objectName().toStdString() << " and "
                    << working[b]->objectName().toStdString();
            }
        }
    }
    // The labels of the tables, as they stand.
    QStringList labels;
    for (int p = 0; p < Sheet::kPageCount; ++p) {
        // This search goes through nested widgets too, and the texts of the four pages end up in
        // one list, so a label is looked for without regard to its page.
        for (QLabel* l : sheet->Page(p)->findChildren<QLabel*>()) labels << l->text();
    }
    for (const char* text :
         {"Recording",
          "Size:",
          "Size = 0 -> file splitting disabled",
          "Date separator",
          "Time separator",
          "Example:",
          "Close file interval",
          "seconds",
          "Keeps recorded audio data from being lost, for example when the PC is reset.\n"
          "     Time = 0 -> auto close disabled",
          "Time in mode \"remember last few seconds in buffer\"",
          "Path",
          "Parameters",
          "Process (application)",
          "Low(idle)           Normal           High",
          "Threads",
          "Recording",
          "Conversion",
          "User interface",
          "Normal          Higher        Highest",
          "Buffers count\n(1 second = 1 buffer)",
          "1                     5                        10"}) {
        // Label texts are compared exactly, line breaks and runs of blanks included, unlike the
        // button texts above.
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    auto* units = sheet->FilePage()->ControlAs<QComboBox>(COptionsPropertyPage4::kSplitUnitId);
    QStringList unitNames;
    for (int i = 0; i < units->count(); ++i) unitNames << units->itemText(i);
    // The order matters as much as the names, because the settings store the unit by its index:
    // picking entry 3, GB, is stored as 3.
    EXPECT_EQ(unitNames, (QStringList{"Bytes", "KB", "MB", "GB", "TB"}));
}

TEST_F(OptionsTest, CancelWritesOnlyTheActivePage) {
    // Creates the record before the snapshot is taken, so anything its creation might do to the
    // file cannot be counted as a change made by Cancel.
    Settings();
    const FileItems before = ReadFile();
    auto sheet = MakeSheet();
    sheet->show();
    ClickTab(*sheet, Sheet::kFilePage);
    ASSERT_EQ(sheet->ActiveIndex(), Sheet::kFilePage);
    auto* split = sheet->FilePage()->ControlAs<QLineEdit>(COptionsPropertyPage4::kSplitSizeId);
    Retype(split, "700");
    sheet->FilePage()->ControlAs<QCheckBox>(COptionsPropertyPage4::kSystemDateOrderId)->click();
    // Leave and come back, so the page's values were copied into its members.
    ClickTab(*sheet, Sheet::kAdvancedPage);
    // The slider must move away from its starting value for the check of the record below, which
    // expects 1, to mean anything.
    sheet->AdvancedPage()->ControlAs<QSlider>(COptionsPropertyPage3::kProcessId)->setValue(2);
    // The File page has to be the active one at Cancel, since its index is the value expected in
    // the file.
    ClickTab(*sheet, Sheet::kFilePage);
    sheet->CancelButton()->click();

    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->Result(), Sheet::kIdCancel);
    // Compares the whole list of changed items, so one extra item written by Cancel fails the test
    // just as a missing page index does.
    EXPECT_EQ(Changed(before, ReadFile()), std::vector<int>{item::OptActivePage});
    EXPECT_EQ(FileValue(item::OptActivePage), "1");
    int value = -1;
    Settings().GetInt(item::SplitSizeValue, value);
    EXPECT_EQ(value, 0) << "nothing reaches the record either";
    // The variable still holds 0 from the read before, so a call that left it untouched would fail
    // the comparison with 1.
    Settings().GetInt(item::Process, value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(OptionsTest, EscapeAndTheCloseButtonWriteTheActivePageToo) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close");
        auto sheet = MakeSheet();
        sheet->show();
        // The two passes end on different pages, 2 and then 3, so the second cannot succeed on the
        // value left in the file by the first.
        ClickTab(*sheet, escape ? Sheet::kMiscPage : Sheet::kAdvancedPage);
        if (escape) {
            QTest::keyClick(sheet.get(), Qt::Key_Escape);
        } else {
            sheet->close();
        }
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->Result(), Sheet::kIdCancel);
        EXPECT_EQ(FileValue(item::OptActivePage), escape ? "2" : "3");
    }
}

TEST_F(OptionsTest, OkAfterLookingAtTheFirstPageOnlyWritesItsFiveItems) {
    // Written before Settings() creates the record. It makes the sheet open at page 0, so no other
    // page is shown during the test.
    WriteFile("[Others]\nOptActivePage=0\n");
    Settings();
    const FileItems before = ReadFile();
    auto sheet = MakeSheet();
    sheet->show();
    sheet->OkButton()->click();

    EXPECT_EQ(sheet->Result(), Sheet::kIdOk);
    // Changed() walks a std::map and so returns items in ascending number; this list has to keep
    // the same order. An item whose key was absent and is now written counts as changed, even when
    // the value equals its default.
    std::vector<int> expected = {item::UseToolTips, item::ViewTapewiseIn, item::StstemTrayIconFlash,
                                 item::AskForOverwrite, item::CheckFreeSpace};
    // OptActivePage is rewritten with the same value, so it does not show as a change.
    EXPECT_EQ(Changed(before, ReadFile()), expected);
    EXPECT_EQ(FileValue(item::ViewTapewiseIn), "1");
    EXPECT_EQ(FileValue(item::UseToolTips), "1");
    EXPECT_EQ(FileValue(item::OptActivePage), "0");
    // The other three pages were never shown, which goes with none of their items being among the
    // changes above.
    for (int page = 1; page < Sheet::kPageCount; ++page) {
        EXPECT_FALSE(sheet->Page(page)->WasShown());
    }
}

// Every control set to a value other than its default, then OK: every item of the four
// pages holds what its control showed, in the file and in the record.
TEST_F(OptionsTest, OkStoresEveryControlsValue) {
    auto sheet = MakeSheet();
    sheet->show();

    COptionsPropertyPage1* ui = sheet->UserInterfacePage();
    // Later pages are opened by clicking their tab before their controls are set, as a user would
    // have to do.
    ui->ControlAs<QRadioButton>(COptionsPropertyPage1::kBothId)->click();
    // A click toggles the box. The test above finds 1 stored when this box is left alone, so one
    // click must lead to 0.
    ui->ControlAs<QCheckBox>(COptionsPropertyPage1::kUseToolTipsId)->click();
    ui->ControlAs<QCheckBox>(COptionsPropertyPage1::kTrayIconFlashId)->click();
    ui->ControlAs<QCheckBox>(COptionsPropertyPage1::kAskForOverwriteId)->click();
    ui->ControlAs<QCheckBox>(COptionsPropertyPage1::kCheckFreeSpaceId)->click();

    ClickTab(*sheet, Sheet::kFilePage);
    COptionsPropertyPage4* file = sheet->FilePage();
    Retype(file->ControlAs<QLineEdit>(COptionsPropertyPage4::kSplitSizeId), "1234");
    file->ControlAs<QComboBox>(COptionsPropertyPage4::kSplitUnitId)->setCurrentIndex(3);
    file->ControlAs<QCheckBox>(COptionsPropertyPage4::kSystemDateOrderId)->click();
    // The trailing blank is deliberate test data: it must survive both the writing and the reading
    // back, where ". " is expected unchanged.
    Retype(file->ControlAs<QLineEdit>(COptionsPropertyPage4::kDateSepId), ". ");
    Retype(file->ControlAs<QLineEdit>(COptionsPropertyPage4::kTimeSepId), "h");
    Retype(file->ControlAs<QLineEdit>(COptionsPropertyPage4::kClosePeriodId), "32767");

    ClickTab(*sheet, Sheet::kMiscPage);
    COptionsPropertyPage2* misc = sheet->MiscPage();
    // Picking this button is expected to store ShowAllFormats as 1, so the number does not read
    // the way the item's name suggests.
    misc->ControlAs<QRadioButton>(COptionsPropertyPage2::kRecordableFormatsId)->click();
    misc->ControlAs<QCheckBox>(COptionsPropertyPage2::kQuickConvModeId)->click();
    misc->ControlAs<QSlider>(COptionsPropertyPage2::kBeReadyTimeId)->setValue(9);
    // MakeSheet supplies two devices, so index 2 relies on the list having a third entry; the item
    // is expected to store that list index.
    misc->ControlAs<QComboBox>(COptionsPropertyPage2::kDeviceListId)->setCurrentIndex(2);
    Retype(misc->ControlAs<QLineEdit>(COptionsPropertyPage2::kMixerPathId), "alsamixer");
    Retype(misc->ControlAs<QLineEdit>(COptionsPropertyPage2::kMixerArgId), "-c 1");

    ClickTab(*sheet, Sheet::kAdvancedPage);
    COptionsPropertyPage3* advanced = sheet->AdvancedPage();
    advanced->ControlAs<QSlider>(COptionsPropertyPage3::kProcessId)->setValue(2);
    advanced->ControlAs<QSlider>(COptionsPropertyPage3::kRecordingThreadId)->setValue(1);
    advanced->ControlAs<QSlider>(COptionsPropertyPage3::kConversionThreadId)->setValue(2);
    advanced->ControlAs<QSlider>(COptionsPropertyPage3::kUserIntThreadId)->setValue(1);
    advanced->ControlAs<QSlider>(COptionsPropertyPage3::kTotalBuffTimeId)->setValue(0);

    sheet->OkButton()->click();
    ASSERT_EQ(sheet->Result(), Sheet::kIdOk);
    EXPECT_EQ(boxes_.Count(), 0u);

    const struct {
        int item;
        const char* stored;
    } expected[] = {
        {item::ViewTapewiseIn, "2"},
        {item::UseToolTips, "0"},
        {item::StstemTrayIconFlash, "0"},
        {item::AskForOverwrite, "0"},
        {item::CheckFreeSpace, "0"},
        {item::SplitSizeValue, "1234"},
        {item::SplitSizeUnit, "3"},
        {item::UseSystemDateOrder, "1"},
        {item::DateSep, ". "},
        {item::TimeSep, "h"},
        {item::ClosePeriod, "32767"},
        {item::ShowAllFormats, "1"},
        {item::QuickConvMode, "1"},
        {item::BeReadyTime, "9"},
        {item::RecordingDevice, "2"},
        {item::MixerPath, "alsamixer"},
        {item::MixerArg, "-c 1"},
        {item::Process, "2"},
        {item::RecordingThread, "1"},
        {item::ConversionThread, "2"},
        {item::UserIntThread, "1"},
        {item::TotalBuffTime, "0"},
        {item::OptActivePage, "3"},
    };
    // Read back through a second record on the same file, as the next start would.
    CSettings reread(path_);
    for (const auto& e : expected) {
        SCOPED_TRACE(CSettings::Key(e.item));
        // The substitute text makes an absent key show up as a readable mismatch, with the key's
        // name given by the trace.
        EXPECT_EQ(FileValue(e.item).value_or("<absent>"), e.stored);
        if (CSettings::KindOf(e.item) == CSettings::Kind::Text) {
            std::string text;
            reread.GetString(e.item, text);
            EXPECT_EQ(text, e.stored);
        } else {
            // No expected number is negative, so a read that leaves the variable alone cannot
            // match by chance.
            int value = -1;
            reread.GetInt(e.item, value);
            EXPECT_EQ(std::to_string(value), e.stored);
        }
    }
}

TEST_F(OptionsTest, OpensAtTheStoredPage) {
    for (int page = 0; page < Sheet::kPageCount; ++page) {
        SCOPED_TRACE(page);
        {
            // The inner block destroys the first sheet before the second is built, so the page can
            // only be carried over by the settings.
            auto sheet = MakeSheet();
            sheet->show();
            if (page != 0) ClickTab(*sheet, page);
            sheet->CancelButton()->click();
        }
        auto reopened = MakeSheet();
        reopened->show();
        EXPECT_EQ(reopened->ActiveIndex(), page);
        EXPECT_TRUE(reopened->Page(page)->WasShown()) << "the start page is initialised";
        reopened->CancelButton()->click();
    }
}

TEST_F(OptionsTest, AStoredPageOutsideTheSheetOpensTheFirstPage) {
    // Valid indexes run from 0 to 3, so 4 is the first one past the end and -1 the last one before
    // the start.
    for (const char* stored : {"4", "-1", "99"}) {
        SCOPED_TRACE(stored);
        WriteFile(std::string("[Others]\nOptActivePage=") + stored + "\n");
        // Drops the record kept from the previous pass. Without this, MakeSheet would reuse it
        // instead of building one from the file just written.
        settings_.reset();
        auto sheet = MakeSheet();
        sheet->show();
        EXPECT_EQ(sheet->ActiveIndex(), 0);
        EXPECT_TRUE(sheet->Page(0)->WasShown());
        sheet->CancelButton()->click();
        // Cancel stores the page really shown, so the unusable index in the file is replaced by 0.
        EXPECT_EQ(FileValue(item::OptActivePage), "0");
    }
}

TEST_F(OptionsTest, DoModalReportsOkAndCancel) {
    for (const int wanted : {Sheet::kIdOk, Sheet::kIdCancel}) {
        auto sheet = MakeSheet();
        Sheet* raw = sheet.get();
        // DoModal blocks until the sheet ends, so the click is queued beforehand and runs once the
        // event loop turns. With the sheet as context object, a timer still pending when the sheet
        // is destroyed never fires.
        QTimer::singleShot(0, raw, [raw, wanted] {
            (wanted == Sheet::kIdOk ? raw->OkButton() : raw->CancelButton())->click();
        });
        // Ends a run that the click did not end, so that a fault cannot hang the test.
        QTimer::singleShot(20000, raw, [raw] { raw->reject(); });
        EXPECT_EQ(raw->DoModal(), wanted);
    }
}

TEST_F(OptionsTest, SheetWithoutSettingsLoadsAndStoresNothing) {
    // Built directly, because MakeSheet would create a settings record and pass it in.
    auto sheet = std::make_unique<Sheet>(nullptr, boxes_, InputDeviceList{});
    sheet->show();
    auto* tips =
        sheet->UserInterfacePage()->ControlAs<QCheckBox>(COptionsPropertyPage1::kUseToolTipsId);
    EXPECT_FALSE(tips->isChecked());
    sheet->UserInterfacePage()->ControlAs<QPushButton>(COptionsPageBase::kDefaultButtonId)->click();
    EXPECT_FALSE(tips->isChecked()) << "Default does nothing without a record";
    EXPECT_EQ(sheet->UserInterfacePage()->StoreValues(), -1);
    sheet->OkButton()->click();
    EXPECT_EQ(sheet->Result(), Sheet::kIdOk);
    // Neither Settings() nor WriteFile is called in this test, so a file at this path could only
    // come from the sheet.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path_)));
}

}  // namespace
}  // namespace tw::test

#pragma once
// Shared set-up of the options sheet tests: the application object, a settings file of its
// own per test in a temporary folder, scripted message boxes, and what reached the file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/COptionsPageBase.h"
#include "app/COptionsPropertyPage1.h"
#include "app/COptionsPropertyPage2.h"
#include "app/COptionsPropertyPage3.h"
#include "app/COptionsPropertyPage4.h"
#include "app/COptionsPropertySheet.h"
#include "app/CSettings.h"
#include "platform/profile/ProfileFile.h"
#include "platform/prompt/ScriptedMessageBoxes.h"

namespace tw::test {

// The values of every item as they stand in the settings file (nothing = key absent).
using FileItems = std::map<int, std::optional<std::string>>;

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("Tapewise.ini")).toStdString();
    }

    // Writes `text` as the settings file, before the settings record is made.
    void WriteFile(const std::string& text) { ASSERT_TRUE(ReplaceFileAtomically(path_, text)); }

    CSettings& Settings() {
        if (!settings_) {
            settings_ = std::make_unique<CSettings>(path_);
        }
        return *settings_;
    }

    // A new sheet over Settings(), with two input devices unless told otherwise.
    std::unique_ptr<COptionsPropertySheet> MakeSheet(InputDeviceList devices = [] {
        return std::vector<InputDevice>{"Mic A", "Line B"};
    }) {
        return std::make_unique<COptionsPropertySheet>(&Settings(), boxes_, std::move(devices));
    }

    FileItems ReadFile() const {
        const ProfileFile file(path_);
        FileItems items;
        for (int i = 0; i < CSettings::kItemCount; ++i) {
            items[i] = file.ReadText(CSettings::Section(i), CSettings::Key(i));
        }
        return items;
    }

    std::optional<std::string> FileValue(int item) const {
        return ProfileFile(path_).ReadText(CSettings::Section(item), CSettings::Key(item));
    }

    // The items whose file values differ between two readings.
    static std::vector<int> Changed(const FileItems& before, const FileItems& after) {
        std::vector<int> changed;
        for (const auto& [item, value] : after) {
            if (before.at(item) != value) {
                changed.push_back(item);
            }
        }
        return changed;
    }

    static void ClickTab(COptionsPropertySheet& sheet, int index) {
        QTabBar* bar = sheet.Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Replaces a field's text as typing would (select all, type).
    static void Retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir dir_;
    std::string path_;
    ScriptedMessageBoxes boxes_;
    std::unique_ptr<CSettings> settings_;
};

}  // namespace tw::test

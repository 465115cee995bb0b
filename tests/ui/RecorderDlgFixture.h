#pragma once
// The main window on the offscreen platform, built from a temporary folder: its own settings
// file, its own named-format file and output folder, scripted message boxes and codec
// windows, the built-in test input and the program's real conversion thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CRecorderDlg.h"
#include "app/RunOutcome.h"
#include "platform/power/FakePowerControl.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/shell/FakeShell.h"
#include "tests/support/Wait.h"
#include "tests/ui/ScriptedCodecDialogs.h"
#include "ui/CAudioSourceDlg.h"

namespace tw::test {

// A time field's "h:mm:ss.hh" back to hundredths; -1 for another text.
long long Hundredths(const QString& text);

// The duration ffprobe reads from a file, in seconds; negative when ffprobe cannot read it.
double ProbeDurationSeconds(const std::string& path);

class RecorderDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds the window with these arguments (after the program path).
    CRecorderDlg& Make(std::vector<std::string> arguments = {});

    // A settings file with these lines in its sections, written before Make().
    void WriteSettings(const std::string& text);

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    QString Text(int id) const { return dialog_->ControlText(id); }
    void Click(int id);

    std::filesystem::path dir_;
    // The settings file of the window; empty: Tapewise.ini in dir_.
    std::string settingsPath_;
    // Answers the audio source window when set (the window is never shown then).
    std::function<bool(CAudioSourceDlg&)> audioSourceAnswer_;
    ScriptedMessageBoxes boxes_;
    ScriptedCodecDialogs codecDialogs_;
    // The window's own codec windows (the Qt ones) instead of codecDialogs_.
    bool realCodecDialogs_ = false;
    FakeShell shell_;
    FakePowerControl power_;
    RunOutcome outcome_;
    // Builds the window as a run without a display does.
    bool endAfterFailure_ = false;
    // Answers the countdown window when set (the window is never shown then).
    std::function<int(CShutdownDlg&)> shutdownAnswer_;
    // Answers the save dialog of Browse when set.
    std::function<std::string(QWidget*, const QString&)> saveAnswer_;
    // The wave input the window records from; null: the program's (the test input).
    std::shared_ptr<wavein::WaveInService> waveIn_;
    std::unique_ptr<CRecorderDlg> dialog_;
};

}  // namespace tw::test

// The main window for real on the offscreen platform: the recording thread records the
// built-in test input (a tone at four times real time) and the files are read back with
// ffprobe.

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/CShutdownDlg.h"
#include "engine/EngineMessages.h"
#include "platform/codec/CodecManager.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/support/Wait.h"
#include "tests/ui/RecorderDlgFixture.h"
#include "ui/CAudioSourceDlg.h"
#include "ui/CBitmapButtonPlus.h"
#include "ui/DialogMessageSink.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;

// The exact byte count of the size field ("1.43MB (1500000)" or "512").
long long SizeBytes(const QString& text) {
    // Anchored at the end, so only a parenthesised number that closes the text counts: "1.43MB
    // (1500000)" gives 1500000, while "512" does not match and is parsed as a whole. Being static,
    // the pattern is built once and shared by all calls.
    static const QRegularExpression form("\\((\\d+)\\)$");
    const auto m = form.match(text);
    bool ok = false;
    const long long n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : text.toLongLong(&ok);
    // Text that is no number, such as the "-" of an idle field, leaves ok false and gives -1,
    // which lies below any real size.
    return ok ? n : -1;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened is not reported: nothing is copied and the result is an empty
    // string. A find() for a key then returns npos, just as for a file that lacks the key.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The smallest command line that makes the window able to record: a format chosen by name and a
// file to write. Without /OFFORM and without a stored format the Record button stays disabled, and
// because options are present no welcome box appears.
std::vector<std::string> NamedFormatRun(const std::string& file) {
    return {"/OFFORM", "CD quality", "/OFILE", file};
}

TEST_F(RecorderDlgTest, StartsReadyWithTheNamedFormatTheFileNameAndTheIdleTitle) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    // the first tick also computes the remaining time: whole seconds
    EXPECT_TRUE(Text(Dlg::kIdRemaining).endsWith(".00")) << Text(Dlg::kIdRemaining).toStdString();
    EXPECT_GE(Hundredths(Text(Dlg::kIdRemaining)), 0);
    EXPECT_EQ(Text(Dlg::kIdFormatLabel), "PCM\n44,100 Hz, 16 Bit, Stereo");
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("take.wav"));
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_EQ(qobject_cast<CBitmapButtonPlus*>(dlg.Control(Dlg::kIdWave))->GetCheck(), 1);
    EXPECT_EQ(Text(Dlg::kIdPeriod), "");
    EXPECT_FALSE(dlg.Control(Dlg::kIdPeriod)->isEnabled());
    EXPECT_EQ(Text(Dlg::kIdRecordingTime), "-");  // untouched until recording
    EXPECT_EQ(dlg.RingBuffers(), 12);             // 5 + 1 + 5 + 1 one-second buffers
    // With the twelve buffers above, the ring covers 12 x 1000 ms, that is 12 s of sound.
    EXPECT_EQ(dlg.MsPerBuffer(), 1000u);
    EXPECT_EQ(boxes_.Count(), 0u);  // no welcome with valid options
}

TEST_F(RecorderDlgTest, RecordPauseContinueStopWritesAFileOfTheRecordedLength) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle() == "take.wav - Tapewise"; },
                          "the title \"take.wav - Tapewise\""));
    // Whatever decides the file's name, type or format is locked once the file is open. The id is
    // printed with a failure, since the loop would not otherwise show which control was left
    // enabled.
    for (int id : {Dlg::kIdRecord, Dlg::kIdWave, Dlg::kIdFileName, Dlg::kIdBrowse,
                   Dlg::kIdFormatLabel, Dlg::kIdFast})
        EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(dlg.Control(Dlg::kIdStop)->isEnabled());
    EXPECT_TRUE(dlg.InhibitsSleep());  // no sleep while recording

    // the spinner turns, one step per tick, and the notification icon flashes with it
    std::set<QString> seen;
    std::set<bool> trayImages;
    // The predicate does the collecting: each poll adds the picture and the image shown at that
    // moment, and the sets keep what earlier polls saw. The order therefore does not matter, and a
    // set of bool reaches size 2 only when both images have appeared.
    ASSERT_TRUE(WaitUntil(
        [&] {
            seen.insert(Text(Dlg::kIdState));
            trayImages.insert(dlg.TrayShowsRecording());
            return seen.count("---") && seen.count("\\") && seen.count("|") && seen.count("/") &&
                   trayImages.size() == 2;
        },
        "every state picture and both tray images"));
    // time and size grow
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                          "2 s of recording time"));
    // Taken before the wait, so growth is measured against a value the window has really shown and
    // no fixed byte count is needed.
    const long long sizeBefore = SizeBytes(Text(Dlg::kIdSize));
    ASSERT_TRUE(WaitUntil([&] { return SizeBytes(Text(Dlg::kIdSize)) > sizeBefore; },
                          "the shown size to grow"));
    // Only 1 s is asked for although 2 s have been recorded: the written time follows the
    // recording time through the ring and may lag behind it.
    EXPECT_GE(Hundredths(Text(Dlg::kIdWrittenTime)), 100);
    EXPECT_TRUE(Text(Dlg::kIdCpuUsage).endsWith("%"));
    EXPECT_GE(dlg.CpuImage(), 1);
    EXPECT_EQ(Text(Dlg::kIdLost), "0");

    Click(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "paused"; }, "the state \"paused\""));
    // Read while still paused, because Continue moves the start clock forward. A value taken after
    // the second click would already contain the shift and the comparison below would fail.
    const std::int64_t clockAtPause = dlg.StartClockMs();
    // The same button continues a paused recording.
    Click(Dlg::kIdPause);
    // While recording, the state text is whichever spinner picture is current, so the wait is for
    // the end of "paused" and not for one particular text.
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) != "paused"; },
                          "the state to leave \"paused\""));
    // the period clock skips the pause
    EXPECT_GT(dlg.StartClockMs(), clockAtPause);
    const long long timeAtContinue = Hundredths(Text(Dlg::kIdRecordingTime));
    ASSERT_TRUE(
        WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= timeAtContinue + 200; },
                  "2 s more recording time after Continue"));

    Click(Dlg::kIdStop);
    EXPECT_TRUE(dlg.Stopping());
    // The click only begins the stop: the flag is up at once, and it falls when the file has been
    // finished. Reading the file or the final numbers before that would race with the converter.
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_TRUE(dlg.Control(Dlg::kIdFileName)->isEnabled());
    EXPECT_EQ(Text(Dlg::kIdCpuUsage), "-");
    EXPECT_EQ(Text(Dlg::kIdQueue), "-");
    EXPECT_EQ(dlg.CpuImage(), 0);
    EXPECT_FALSE(dlg.TrayShowsRecording());
    EXPECT_FALSE(dlg.InhibitsSleep());
    EXPECT_FALSE(outcome_.EngineErrorSeen());
    EXPECT_EQ(dlg.CommandLine().Present, 0);  // a stop ends the unattended run

    // the final recording time is the length of the file
    const long long recordedCs = Hundredths(Text(Dlg::kIdRecordingTime));
    // The wait before the pause asked for 200 hundredths and the one after Continue for 200 more,
    // so together with the sound in between the total has to exceed 400.
    ASSERT_GT(recordedCs, 400);
    // While recording the two times may differ; after a stop they must be equal, which shows that
    // nothing was left behind in the ring.
    EXPECT_EQ(Hundredths(Text(Dlg::kIdWrittenTime)), recordedCs);
    const double seconds = ProbeDurationSeconds(Path("take.wav"));
    // The tolerance of 0.02 s is 882 frames at 44,100 Hz. A lost or doubled one-second buffer
    // would miss it by far.
    EXPECT_NEAR(seconds, recordedCs / 100.0, 0.02);
    EXPECT_EQ(SizeBytes(Text(Dlg::kIdSize)),
              static_cast<long long>(dlg.Converter().BytesWritten()));
}

TEST_F(RecorderDlgTest, ExitWhileRecordingStopsFirstThenCloses) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                          "2 s of recording time"));
    dlg.reject();
    EXPECT_TRUE(dlg.ExitRequested());
    EXPECT_TRUE(dlg.Stopping());
    EXPECT_FALSE(dlg.Destroyed());  // not before the converter has closed the file
    // Destroyed() is a state the window reports, not the end of the C++ object: the fixture still
    // owns the dialog, so its fields can be read after the wait.
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    EXPECT_FALSE(dlg.isVisible());
    const double seconds = ProbeDurationSeconds(Path("take.wav"));
    EXPECT_NEAR(seconds, Hundredths(Text(Dlg::kIdRecordingTime)) / 100.0, 0.02);
    // the settings were written at the end, with the name field
    const std::string ini = ReadFile(Path("Tapewise.ini"));
    EXPECT_NE(ini.find("FileName=" + Path("take.wav")), std::string::npos) << ini;
}

TEST_F(RecorderDlgTest, ExitWhileIdleStillRunsTheStopSequenceAndCloses) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    Click(Dlg::kIdExit);
    // An exit from the idle state is not immediate either. The request is noted at once, but the
    // window closes only after the stop sequence, hence the wait.
    EXPECT_TRUE(dlg.ExitRequested());
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    EXPECT_FALSE(std::filesystem::exists(Path("take.wav")));
}

TEST_F(RecorderDlgTest, EscapeAndOkLeaveTheWindowOpen) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the check can follow directly. A plain
    // QDialog would call reject() on Escape, and here reject() is what requests the exit.
    QCoreApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.ExitRequested());
    // QDialog's own accept() would hide the window, which is why visibility is checked as well as
    // the exit request.
    dlg.accept();  // OnOK does nothing
    EXPECT_FALSE(dlg.ExitRequested());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(RecorderDlgTest, ThirdExitAttemptEndsTheWindowAtOnce) {
    // The count lives once per process, so the attempts are made in a fresh run of this
    // binary (which runs only this case): cases run before it here cannot have counted any.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failures inside the child process are not counted by the parent, so the child turns
    // HasFailure() into its exit status and the parent accepts only 0. _Exit runs no destructors
    // and flushes nothing, which is why the teardown and the fflush come before it.
    EXPECT_EXIT(
        {
            [&] {
                // A failed ASSERT returns from the function it stands in. Inside this inner lambda
                // it leaves only the lambda, so the teardown and the exit status below are still
                // reached.
                ASSERT_EQ(Dlg::ExitAttempts(), 0);
                Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
                Click(Dlg::kIdRecord);
                ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle() == "take.wav - Tapewise"; },
                                      "the title \"take.wav - Tapewise\""));
                // Attempt one starts the stop and the exit, attempt two changes nothing visible
                // while the stop is running, and attempt three closes the window without waiting
                // for the converter. The checks follow each other with no event wait between them,
                // so the third call must do it by itself.
                dlg.reject();
                dlg.reject();
                EXPECT_FALSE(dlg.Destroyed());
                dlg.reject();
                EXPECT_TRUE(dlg.Destroyed());
                EXPECT_EQ(Dlg::ExitAttempts(), 3);
            }();
            const bool failed = ::testing::Test::HasFailure();
            TearDown();  // the window and this run's folder go before the quick exit
            std::fflush(stdout);
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RecorderDlgTest, PeriodStopsTheRecordingAndAutomaticExitClosesTheProgram) {
    // The period of 2 s counts from the start of the recording, and /AX without a value closes the
    // program after the stop without any power action.
    Dlg& dlg = Make({"/AR", "/P", "2", "/AX", "/OFFORM", "CD quality", "/OFILE", Path("p.wav")});
    EXPECT_EQ(Text(Dlg::kIdPeriod), "Period 0:00:02");
    EXPECT_TRUE(dlg.Control(Dlg::kIdPeriod)->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle() == "p.wav - Tapewise"; },
                          "the title \"p.wav - Tapewise\""));
    // The start clock is read while the recording runs, so that the length of the whole run can be
    // computed after the window has closed.
    const std::int64_t started = dlg.StartClockMs();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    // more than two whole seconds after the conversion started
    EXPECT_GE(Dlg::ProcessClockMs() - started, 3000);
    EXPECT_EQ(dlg.CommandLine().Period, 0);
    EXPECT_EQ(Text(Dlg::kIdPeriod), "");
    EXPECT_GT(ProbeDurationSeconds(Path("p.wav")), 1.0);
}

TEST_F(RecorderDlgTest, WelcomeOnTheFirstStartOnly) {
    Make();
    ASSERT_EQ(boxes_.Count(), 1u);
    // A copy, so the box can be examined without depending on the list, which later windows add
    // to.
    const ShownBox welcome = boxes_.Shown()[0];
    EXPECT_EQ(welcome.caption, "Tapewise 1.51");
    EXPECT_NE(welcome.text.find("Tapewise"), std::string::npos);
    // Destroys the first window, so that the second Make() below acts as a second program start on
    // the same settings file.
    dialog_.reset();
    EXPECT_NE(ReadFile(Path("Tapewise.ini")).find("RunCounter=1"), std::string::npos);
    Make();
    // The list of boxes runs on across both windows, so a count that stays at 1 means the second
    // start showed nothing.
    EXPECT_EQ(boxes_.Count(), 1u);
    // The second window is still open here: the raised counter has to be in the file without
    // waiting for the window to close.
    EXPECT_NE(ReadFile(Path("Tapewise.ini")).find("RunCounter=2"), std::string::npos);
}

TEST_F(RecorderDlgTest, ABadCommandLineShowsTheUsageThenTheWelcomeAndDropsEveryOption) {
    // /P needs a number after it and finds /AR instead. That is counted as one incorrect
    // parameter, and it is enough to discard the whole command line, including the /AR that would
    // be valid by itself.
    Dlg& dlg = Make({"/P", "/AR"});
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_TRUE(boxes_.Shown()[0].longText);  // the usage window comes first
    EXPECT_EQ(boxes_.Shown()[0].caption, "Tapewise - 1 incorrect parameter found.");
    EXPECT_EQ(boxes_.Shown()[1].caption, "Tapewise 1.51");  // then the first-start welcome
    EXPECT_EQ(dlg.CommandLine().Present, 0);
    EXPECT_EQ(dlg.CommandLine().AutoRecord, 0);
    EXPECT_EQ(Text(Dlg::kIdPeriod), "");
}

TEST_F(RecorderDlgTest, StartMinimizedMinimizesTheWindow) {
    Dlg& dlg = Make({"/SM", "/OFFORM", "CD quality"});
    // The window state is a set of flags, so the minimized bit is masked out instead of comparing
    // the whole value.
    EXPECT_TRUE(dlg.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(boxes_.Count(), 0u);  // valid options: no welcome
}

TEST_F(RecorderDlgTest, AutoRecordWithoutAUsableFormatStartsNothing) {
    // No /OFFORM is given and the settings hold no format, so automatic recording has nothing to
    // record in. The window stays open and usable, but the run is marked as failed for whoever
    // started it.
    Dlg& dlg = Make({"/AR", "/OFILE", Path("none.wav")});
    EXPECT_FALSE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_EQ(Text(Dlg::kIdFormatLabel), "choose file format");
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_EQ(dlg.Converter().StreamState(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("none.wav")));
    EXPECT_TRUE(outcome_.AutoRecordFailed());
}

TEST_F(RecorderDlgTest, WindowlessAutoRecordWithoutAUsableFormatSaysWhyAndEnds) {
    // Set before Make() so that it holds from the start: automatic recording is attempted without
    // any further action by the test. With it the window does not stay open as in the case above,
    // but shows its reason and closes.
    endAfterFailure_ = true;
    Dlg& dlg = Make({"/AR", "/OFILE", Path("none.wav")});
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    ASSERT_EQ(boxes_.Count(), 1u);
    // The text must name the option that was missing, since the person reading it sees no window
    // in which to choose a format.
    EXPECT_NE(boxes_.Shown()[0].text.find("/OFFORM"), std::string::npos) << boxes_.Shown()[0].text;
    EXPECT_FALSE(std::filesystem::exists(Path("none.wav")));
    EXPECT_TRUE(outcome_.AutoRecordFailed());
    EXPECT_EQ(outcome_.ExitStatus(), RunOutcome::kExitEngineError);
}

// "Only supported for recording" (ShowAllFormats 1) asks the chosen input device; "All" (0)
// lists everything. The device here records 8,000 Hz mono only (a test input playing a file
// of that format).
TEST_F(RecorderDlgTest, OnlySupportedForRecordingAsksTheInputDevice) {
    const std::string eightK = Path("8k-mono.wav");
    QProcess make;
    // A one-second sine at 8,000 Hz, written as 16-bit mono PCM. The test input plays this file,
    // and its format is then the only one the device accepts.
    make.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=8000:duration=1", "-ac", "1", "-c:a",
                          "pcm_s16le", "-y", QString::fromStdString(eightK)});
    ASSERT_TRUE(make.waitForFinished(ScaledMs(60000)));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    // Has to be in place before Make(), which hands the input to the window it builds.
    waveIn_ = std::make_shared<wavein::TestWaveInService>("file:" + eightK);
    const auto pcm = [](std::uint32_t rate, std::uint16_t channels) {
        return codec::MakePcmRecord(rate, channels, 16);
    };
    // The device answers the same in both rounds. What changes is only the flag that tells the
    // chooser whether to limit its list to recordable formats.
    for (const int showAll : {1, 0}) {
        SCOPED_TRACE("ShowAllFormats=" + std::to_string(showAll));
        WriteSettings("[Others]\nShowAllFormats=" + std::to_string(showAll) + "\n");
        Dlg& dlg = Make({"/OFILE", Path("any.wav")});
        // An empty choice makes the fake chooser act as if cancelled: it records what it was
        // given, and the window's format stays as it was.
        codecDialogs_.choice.reset();
        dlg.ChooseFormat();
        ASSERT_EQ(codecDialogs_.chooserRuns, 1);
        EXPECT_EQ(codecDialogs_.lastOnlyRecordable, showAll == 1);
        // The callable is checked before it is called in the next lines, so a chooser that was
        // given none fails here with a clear message.
        ASSERT_TRUE(codecDialogs_.lastCanRecord);
        EXPECT_TRUE(codecDialogs_.lastCanRecord(pcm(8000, 1)));
        EXPECT_FALSE(codecDialogs_.lastCanRecord(pcm(44100, 2)));
        // The rate is right and only the channel count differs, so an answer based on the rate
        // alone would be caught.
        EXPECT_FALSE(codecDialogs_.lastCanRecord(pcm(8000, 2)));
        // Closing a window saves its settings. The old window must be gone before the next round
        // writes its own settings file, or its save could replace that file.
        dialog_.reset();
        // The counter belongs to the fixture and not to the window; without this the second round
        // would find 2 where it asserts 1.
        codecDialogs_.chooserRuns = 0;
    }
}

// The program's own chooser opens over the main window, and what is chosen in it is the
// window's format: shown, stored, and recorded by the next recording.
TEST_F(RecorderDlgTest, TheChooserOpensOverTheWindowAndItsChoiceIsRecorded) {
    // Set before the window is used, so that ChooseFormat opens the program's own chooser and not
    // the fake that only returns a prepared choice.
    realCodecDialogs_ = true;
    Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", Path("phone.wav")});
    EXPECT_EQ(Text(Dlg::kIdFormatLabel), "PCM\n44,100 Hz, 16 Bit, Stereo");
    bool seen = false;
    // ChooseFormat does not return while the chooser is open, so the test has to act from inside
    // the chooser's own event loop. The zero timer is queued beforehand and fires as soon as that
    // loop runs.
    QTimer::singleShot(0, [&] {
        QWidget* chooser = QApplication::activeModalWidget();
        // A failed ASSERT leaves only this lambda, not the test. The flag set after it tells the
        // outer code whether the chooser was ever found.
        ASSERT_NE(chooser, nullptr);
        seen = true;
        EXPECT_EQ(chooser->windowTitle(), "Sound Selection");
        EXPECT_EQ(chooser->parentWidget(), &dlg) << "the chooser belongs to the main window";
        QComboBox* names = nullptr;
        // The name list is recognised by one of its entries, as the chooser holds several combo
        // boxes that may look alike from outside.
        for (QComboBox* box : chooser->findChildren<QComboBox*>())
            if (box->findText("Phone quality") >= 0) names = box;
        if (names == nullptr) {
            ADD_FAILURE() << "no name list with \"Phone quality\"";
            // The chooser has to be closed even when the test has failed, otherwise ChooseFormat
            // would wait in its loop and the test would never end.
            qobject_cast<QDialog*>(chooser)->reject();
            return;
        }
        names->setCurrentIndex(names->findText("Phone quality"));
        qobject_cast<QDialog*>(chooser)->accept();
    });
    dlg.ChooseFormat();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Text(Dlg::kIdFormatLabel), "PCM\n11,025 Hz, 8 Bit, Mono");
    EXPECT_STREQ(dlg.Formats().GetFormatName(), "Phone quality");

    Click(Dlg::kIdRecord);
    // At 11,025 Hz, 8 bit and mono a second takes 11,025 x 1 x 1 bytes, so more than that many
    // bytes written means a full second is in the file.
    ASSERT_TRUE(WaitUntil([&] { return dlg.Converter().BytesWritten() > 11025; },
                          "a second of the recording"));
    Click(Dlg::kIdStop);
    ASSERT_TRUE(
        WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish", std::chrono::seconds(60)));
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    EXPECT_GT(ProbeDurationSeconds(Path("phone.wav")), 0.9);
    QProcess probe;
    // The file itself is asked for its format, independently of what the window shows. Eight-bit
    // PCM in a WAV file is unsigned, hence pcm_u8.
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
                 "compact", QString::fromStdString(Path("phone.wav"))});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(),
              "stream|codec_name=pcm_u8|sample_rate=11025|channels=1");
    EXPECT_EQ(boxes_.Count(), 0u);
    dialog_.reset();  // the settings are saved as the window closes
    EXPECT_NE(ReadFile(Path("Tapewise.ini")).find("OutFormatName=Phone quality"), std::string::npos)
        << ReadFile(Path("Tapewise.ini"));
}

TEST_F(RecorderDlgTest, ChoosingAFormatWritesItAtOnceAndRecordsInIt) {
    Dlg& dlg = Make({"/OFILE", Path("adpcm.wav")});
    codecDialogs_.choice.reset();  // cancelled: nothing changes
    dlg.ChooseFormat();
    EXPECT_EQ(codecDialogs_.chooserRuns, 1);
    EXPECT_FALSE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_EQ(Text(Dlg::kIdFormatLabel), "choose file format");
    // The cancelled chooser must not have stored a format record. The same key is looked for again
    // after a real choice, where it must be present.
    EXPECT_EQ(ReadFile(Path("Tapewise.ini")).find("WAVEFORMATEX_EXT="), std::string::npos);

    const auto formats = codec::CodecManager::Instance().Formats(0x11);  // IMA ADPCM
    // front() on an empty list is undefined, so a missing codec has to end the test here.
    ASSERT_FALSE(formats.empty());
    codecDialogs_.choice = formats.front();
    codecDialogs_.choiceName = "my adpcm";
    dlg.ChooseFormat();
    EXPECT_TRUE(Text(Dlg::kIdFormatLabel).contains("\n"))
        << Text(Dlg::kIdFormatLabel).toStdString();
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    // Tag 1 is PCM. The device is recorded in PCM although the file format is ADPCM; the
    // compression happens afterwards in the converter.
    EXPECT_EQ(dlg.Recorder().CaptureFormat()->wFormatTag, 1);
    // One ring buffer holds one second of the capture format, not of the file format. For 44,100
    // Hz, 16 bit, stereo that would be 44,100 x 4 = 176,400 bytes.
    EXPECT_EQ(dlg.Ring().bufferSize, dlg.Recorder().CaptureFormat()->nAvgBytesPerSec);
    // the record is in the file at once; its name only in memory until the end
    const std::string ini = ReadFile(Path("Tapewise.ini"));
    EXPECT_NE(ini.find("WAVEFORMATEX_EXT="), std::string::npos) << ini;
    std::string name;
    dlg.Settings().GetString(item::OutFormatName, name);
    EXPECT_EQ(name, "my adpcm");

    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 300; },
                          "3 s of recording time"));
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "stream=codec_name", "-of",
                 "default=noprint_wrappers=1:nokey=1", QString::fromStdString(Path("adpcm.wav"))});
    ASSERT_TRUE(probe.waitForFinished(ScaledMs(30000)));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "adpcm_ima_wav");
    // Wider than the 0.02 s used for PCM: IMA ADPCM is stored in whole blocks, so the length of
    // the file need not match the recorded time as closely.
    EXPECT_NEAR(ProbeDurationSeconds(Path("adpcm.wav")),
                Hundredths(Text(Dlg::kIdRecordingTime)) / 100.0, 0.1);
}

TEST_F(RecorderDlgTest, StopWhileReadyPassesThroughTheStopSequence) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    EXPECT_EQ(dlg.CommandLine().Present, 1);
    Click(Dlg::kIdStop);
    EXPECT_TRUE(dlg.Stopping());
    // The options are dropped by the press itself, before the stop sequence has finished, so
    // nothing unattended can go on after a manual Stop.
    EXPECT_EQ(dlg.CommandLine().Present, 0);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    // The stop sequence also serves the exit, so the test makes sure that without an exit request
    // the window survives it.
    EXPECT_FALSE(dlg.Destroyed());
    EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
}

TEST_F(RecorderDlgTest, WaveToggleSwitchesTheFileTypeAndTheExtension) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdWave);  // unchecked: headerless
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("take.raw"));
    EXPECT_EQ(dlg.Ring().fileType, 1);
    // A value that is neither of the two file types, so a setting that was never stored cannot
    // pass by accident.
    int type = -1;
    dlg.Settings().GetInt(item::FileExtension, type);
    EXPECT_EQ(type, 1);
    Click(Dlg::kIdWave);
    // The second click has to undo the first completely: take.wav became take.raw and is take.wav
    // again, with the type in the ring back at 0.
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("take.wav"));
    EXPECT_EQ(dlg.Ring().fileType, 0);
}

TEST_F(RecorderDlgTest, AudioSourceListsAnyDeviceFirstAndStoresTheChosenIndexAtOnce) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    EXPECT_EQ(Text(Dlg::kIdSource), CAudioSourceDlg::AnyDeviceText());
    std::string firstDevice;
    ASSERT_EQ(dlg.Recorder().WaveIn().ProductName(0, &firstDevice), wavein::MMSYSERR_NOERROR);

    CAudioSourceDlg source(dlg.Recorder().WaveIn(), &dlg);
    // OnInitDialog is called directly instead of running the dialog, so the list is filled without
    // a modal loop. Selection 0 stands for any device, which is why device 0 is found at entry 1.
    source.selection = 0;
    source.OnInitDialog();
    ASSERT_GE(source.List()->count(), 2);
    EXPECT_EQ(source.List()->itemText(0), "[Use available device]");
    EXPECT_EQ(source.List()->itemText(1).toStdString(), firstDevice);
    EXPECT_EQ(source.List()->currentIndex(), 0);
}

TEST_F(RecorderDlgTest, ChoosingTheFirstDeviceStoresOneAndShowsItsName) {
    // The fixture calls this in place of running the dialog; the return value says whether it
    // ended with OK.
    audioSourceAnswer_ = [](CAudioSourceDlg& source) {
        source.OnInitDialog();
        source.List()->setCurrentIndex(1);
        source.accept();
        return true;
    };
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    std::string firstDevice;
    ASSERT_EQ(dlg.Recorder().WaveIn().ProductName(0, &firstDevice), wavein::MMSYSERR_NOERROR);
    dlg.ChooseSource();
    EXPECT_EQ(Text(Dlg::kIdSource).toStdString(), firstDevice);
    // The stored index counts from one, since 0 means any available device: the first device,
    // number 0 for the input service, is kept as 1.
    EXPECT_EQ(dlg.Ring().device, 1);
    EXPECT_NE(ReadFile(Path("Tapewise.ini")).find("RecordingDevice=1"), std::string::npos);
}

TEST_F(RecorderDlgTest, AudioSourceOkWithNothingSelectedKeepsTheStoredDevice) {
    // Device 5 and its key are not connected: the window opens with no entry selected.
    WriteSettings("[Others]\nRecordingDevice=5\nRecordingDeviceName=USB Microphone\n");
    // Starts at 0 so that the -1 expected below can only have come from the list, where Qt uses it
    // for no selection.
    int shownIndex = 0;
    audioSourceAnswer_ = [&](CAudioSourceDlg& source) {
        source.OnInitDialog();
        shownIndex = source.List()->currentIndex();
        source.accept();
        return true;
    };
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    dlg.ChooseSource();
    EXPECT_EQ(shownIndex, -1);
    const std::string file = ReadFile(Path("Tapewise.ini"));
    EXPECT_NE(file.find("RecordingDevice=5"), std::string::npos) << file;
    EXPECT_NE(file.find("RecordingDeviceName=USB Microphone"), std::string::npos) << file;
    // Taking over the list's index unchecked would store -1 here, a value the window refuses at
    // the next start, and the remembered device would be lost.
    EXPECT_EQ(file.find("RecordingDevice=-1"), std::string::npos) << file;
}

TEST_F(RecorderDlgTest, ChoosingADeviceKeepsItsKeyAndTheKeyFindsItAgain) {
    // The first time the device is chosen; the next time the window selects it by its key,
    // whatever the stored position.
    int calls = 0;
    // Neither a valid entry nor Qt's -1, so a second call that never happened shows up in the
    // final check.
    int shownIndex = -2;
    audioSourceAnswer_ = [&](CAudioSourceDlg& source) {
        if (++calls == 1) {
            source.OnInitDialog();
            source.List()->setCurrentIndex(1);
            source.accept();
            return true;
        }
        // The position is deliberately set to "any device". Entry 1 can then be selected only
        // because the stored key was found among the connected devices.
        source.selection = 0;
        source.OnInitDialog();
        shownIndex = source.List()->currentIndex();
        // Ends the second run as cancelled, since only the selection on opening is of interest.
        return false;
    };
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    std::string key;
    ASSERT_EQ(dlg.Recorder().WaveIn().DeviceKey(0, &key), wavein::MMSYSERR_NOERROR);
    dlg.ChooseSource();
    EXPECT_NE(ReadFile(Path("Tapewise.ini")).find("RecordingDeviceName=" + key), std::string::npos);
    dlg.ChooseSource();
    EXPECT_EQ(shownIndex, 1);
}

TEST_F(RecorderDlgTest, AStoredInputThatIsNotConnectedIsNamedAndNothingIsRecorded) {
    // Position 1 is there (the test input), but the device kept by its key is not.
    WriteSettings("[Others]\nRecordingDevice=1\nRecordingDeviceName=USB Microphone\n");
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    // The key outranks the position: a device is present at position 1, but showing its name would
    // promise a recording from the wrong input.
    EXPECT_EQ(Text(Dlg::kIdSource), "USB Microphone");
    EXPECT_EQ(boxes_.Count(), 0u) << "no message before a recording is asked for";
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() == 1u; }, "one message box"));
    EXPECT_EQ(boxes_.Shown()[0].text, "The audio input 'USB Microphone' is not connected.");
    EXPECT_FALSE(std::filesystem::exists(Path("take.wav")));
    // The refused start must leave the window idle, so that another input can be chosen and Record
    // pressed again. Neither the file nor the recording title may appear.
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_NE(dlg.windowTitle(), "take.wav - Tapewise");
}

TEST_F(RecorderDlgTest, RecordingDeviceMinusOneIsRefusedWithAMessage) {
    WriteSettings("[Others]\nRecordingDevice=-1\n");
    Make(NamedFormatRun(Path("take.wav")));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "selected RecDevice < 0  -  this feature is not available");
    EXPECT_EQ(boxes_.Shown()[0].caption, "");
    // The source field shows thirty dashes, as there is no device whose name could stand there.
    EXPECT_EQ(Text(Dlg::kIdSource), QString(30, QChar('-')));
}

TEST_F(RecorderDlgTest, AutomaticExitWithAnActionRunsTheCountdownThenCloses) {
    int countdownMode = 0;
    bool stoppingDuringCountdown = false;
    shutdownAnswer_ = [&](CShutdownDlg& countdown) {
        countdownMode = countdown.Mode();
        // Goes through the fixture's dialog_ because the reference dlg does not exist yet where
        // this lambda is written. By the time the countdown opens, Make() has returned.
        stoppingDuringCountdown = dialog_->Stopping();
        return static_cast<int>(QDialog::Rejected);  // cancelled: closes all the same
    };
    Dlg& dlg = Make(
        {"/AR", "/P", "1", "/AX", "SHUTDOWN", "/OFFORM", "CD quality", "/OFILE", Path("s.wav")});
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
    EXPECT_EQ(countdownMode, 3);  // shut down
    EXPECT_TRUE(stoppingDuringCountdown);
    // The countdown was cancelled, so no power action may be carried out, although the window
    // closes as requested.
    EXPECT_TRUE(power_.Performed().empty());
    EXPECT_GT(ProbeDurationSeconds(Path("s.wav")), 0.5);
}

TEST_F(RecorderDlgTest, MixerWithAnEmptyPathStartsTheDefaultMixer) {
    // Both values are empty, so both defaults are used: the program and the argument that belongs
    // to it.
    WriteSettings("[Others]\nMixerPath=\nMixerArg=\n");
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdMixer);
    ASSERT_EQ(shell_.Requests().size(), 1u);
    const FakeShell::Request& start = shell_.Requests()[0];
    // The request is for starting a program, in contrast to Play, which asks for a file to be
    // opened.
    EXPECT_FALSE(start.open);
    EXPECT_EQ(start.target, "pavucontrol");
    EXPECT_EQ(start.arguments, std::vector<std::string>{"--tab=4"});
    std::string path, args;
    dlg.Settings().GetString(item::MixerPath, path);
    dlg.Settings().GetString(item::MixerArg, args);
    // The defaults are also written back to the settings, so the options show what was really
    // started.
    EXPECT_EQ(path, "pavucontrol");
    EXPECT_EQ(args, "--tab=4");
}

TEST_F(RecorderDlgTest, MixerKeepsAnEmptyArgumentTextWithAGivenPathAndReportsAFailure) {
    // The path is given, so the empty argument text is taken as intended and not replaced by the
    // default one. The variable in the path is expanded before the start.
    WriteSettings("[Others]\nMixerPath=$TW_MIXER_DIR/mixer\nMixerArg=\n");
    setenv("TW_MIXER_DIR", "/opt/sound", 1);
    Make(NamedFormatRun(Path("take.wav")));
    // The answer must be queued before the click, because the button handler asks the shell at
    // once and builds its message from the result.
    shell_.QueueResult(ShellResult{false, kShellFileNotFound, "No such file or directory"});
    Click(Dlg::kIdMixer);
    ASSERT_EQ(shell_.Requests().size(), 1u);
    EXPECT_EQ(shell_.Requests()[0].target, "/opt/sound/mixer");
    EXPECT_TRUE(shell_.Requests()[0].arguments.empty());
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].caption, "Tapewise");
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Execute:   /opt/sound/mixer \n\nNo such file or directory\n\nAnother mixer program "
              "and its parameters can be set in Options, page Misc.");
}

TEST_F(RecorderDlgTest, PlayOpensTheFileTheTemplateNamesAndReportsAFailure) {
    Make(NamedFormatRun(Path("take.wav")));
    shell_.QueueResult(ShellResult{false, kShellFileNotFound, "No such file or directory"});
    Click(Dlg::kIdPlay);
    ASSERT_EQ(shell_.Requests().size(), 1u);
    // Play asks for the file to be opened and leaves the choice of the program to the desktop.
    EXPECT_TRUE(shell_.Requests()[0].open);
    EXPECT_EQ(shell_.Requests()[0].target, Path("take.wav"));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              "Play:   " + Path("take.wav") + "\n\nNo such file or directory");
}

// Reduces a menu to what the tests compare: the text, with the "&" of its shortcut letter, and
// whether it can be chosen. Separators are left out, so the indexes count real entries only.
std::vector<std::pair<QString, bool>> MenuItems(QMenu& menu) {
    std::vector<std::pair<QString, bool>> items;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) items.emplace_back(action->text(), action->isEnabled());
    return items;
}

TEST_F(RecorderDlgTest, PopupMenusFollowTheWindowAndTheButtons) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    const auto window = MenuItems(*dlg.BuildPopupMenu(true));
    const std::vector<std::pair<QString, bool>> windowItems = {
        {"&About", true}, {"&Help", true}, {"&Options", true}, {"E&xit", true}};
    EXPECT_EQ(window, windowItems);
    const auto idle = MenuItems(*dlg.BuildPopupMenu(false));
    // The entries are read by index below, so a shorter list has to end the test here.
    ASSERT_EQ(idle.size(), 4u);
    EXPECT_EQ(idle[0], std::make_pair(QString("&Record"), true));
    EXPECT_EQ(idle[1].first, "&Pause");
    EXPECT_EQ(idle[2], std::make_pair(QString("&Stop"), true));

    // From here on the commands arrive by id, the way a menu delivers them, and not by clicks on
    // the buttons. Both ways have to lead to the same states.
    dlg.OnCommand(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return dlg.windowTitle() == "take.wav - Tapewise"; },
                          "the title \"take.wav - Tapewise\""));
    dlg.OnCommand(Dlg::kIdPause);
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "paused"; }, "the state \"paused\""));
    const auto paused = MenuItems(*dlg.BuildPopupMenu(false));
    EXPECT_EQ(paused[0], std::make_pair(QString("&Record"), false));  // greyed with its button
    EXPECT_EQ(paused[1].first, "&Continue");
    // The exit is requested while paused: the stop sequence has to end a paused recording too
    // before the window can close.
    dlg.OnCommand(Dlg::kIdExit);
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
}

TEST_F(RecorderDlgTest, ChangedBufferSettingsRebuildTheEngineAtTheNextRecord) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    ASSERT_EQ(dlg.RingBuffers(), 12);
    // By the sum used for the default of 12, these values give 2 + 1 + 0 + 1 = 4 buffers.
    dlg.Settings().SetInt(item::TotalBuffTime, 2);
    dlg.Settings().SetInt(item::BeReadyTime, 0);
    EXPECT_EQ(dlg.RingBuffers(), 12);  // not before Record
    Click(Dlg::kIdRecord);
    // Checked directly after the click with no wait: the ring has its new size before the click
    // returns, and the recording then runs on that ring.
    EXPECT_EQ(dlg.RingBuffers(), 4);
    EXPECT_EQ(dlg.Ring().bufferCount, 4u);
    EXPECT_EQ(dlg.Ring().holdCount, 1);
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                          "2 s of recording time"));
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_NEAR(ProbeDurationSeconds(Path("take.wav")),
                Hundredths(Text(Dlg::kIdRecordingTime)) / 100.0, 0.02);
}

TEST_F(RecorderDlgTest, WithoutTheFreeSpaceCheckTheRemainingTimeStaysUnknown) {
    // Switched off before the window is built, so the remaining time must be unknown from the
    // start and not only after a change in the options.
    WriteSettings("[Others]\nCheckFreeSpace=0\n");
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    EXPECT_EQ(Text(Dlg::kIdRemaining), "?");
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    Click(Dlg::kIdRecord);
    // 16 s of the 4x input: four seconds, so at least one slow tick has passed
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 1600; },
                          "16 s of recording time"));
    EXPECT_EQ(Text(Dlg::kIdRemaining), "?");
    dlg.reject();
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"));
}

TEST_F(RecorderDlgTest, ADeviceThatCannotOpenStopsTheStartAndLeavesNoFile) {
    // The variable keeps the concrete type, whose Control() can make calls fail and heal again,
    // while waveIn_ shares the same object with the window.
    auto input = std::make_shared<wavein::TestWaveInService>("tone,speed=4");
    input->Control().Fail(wavein::WaveInCall::Open, wavein::MMSYSERR_ALLOCATED);
    waveIn_ = input;
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdRecord);
    // the recorder's report: WM_ENGINE_ERROR, then its box; the window stops what started
    ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 1; }, "a message box"));
    EXPECT_EQ(boxes_.Shown()[0].caption, "Audio input");
    EXPECT_TRUE(boxes_.Shown()[0].alert);
    // Both conditions are in one predicate so that they have to hold at the same moment, and the
    // checks below see a settled window.
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping() && Text(Dlg::kIdState) == "ready"; },
                          "the stop to finish in the state \"ready\""));
    EXPECT_EQ(dlg.windowTitle(), "Tapewise 1.51");
    EXPECT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(Path("take.wav")));  // nothing was recorded
    EXPECT_TRUE(outcome_.EngineErrorSeen());  // an unattended run ends with status 1

    // the device works again: the next Record records
    input->Control().Heal(wavein::WaveInCall::Open);
    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                          "2 s of recording time"));
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    // Somewhat below the 2 s waited for; what matters is that the second attempt wrote a real
    // recording under the name the failed one left free.
    EXPECT_GT(ProbeDurationSeconds(Path("take.wav")), 1.5);
}

TEST_F(RecorderDlgTest, BrowseOffersTheFileTypeFilterAndTakesTheChosenPath) {
    QString offered;
    // Captured by reference, so one callback serves all three uses of Browse and the test changes
    // the answer between them.
    std::string answer = Path("chosen *t.wav");
    saveAnswer_ = [&](QWidget*, const QString& filter) {
        offered = filter;
        return answer;
    };
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    Click(Dlg::kIdBrowse);
    EXPECT_EQ(offered, "All files (*)");  // no file type applied yet
    // Two clicks switch to headerless and back to Wave. The name and type end as they began, but a
    // file type has now been applied and the filter has to offer it.
    Click(Dlg::kIdWave);
    Click(Dlg::kIdWave);
    Click(Dlg::kIdBrowse);
    EXPECT_EQ(offered, "Wave (*.wav);;All files (*)");
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("chosen *t.wav"));
    EXPECT_EQ(dlg.Location().Template(), Path("chosen *t.wav"));
    // The field and the template keep the marker as typed; only the name of the file to be written
    // has it replaced.
    EXPECT_EQ(dlg.Location().ExpandedName().find('*'), std::string::npos);  // markers expanded
    answer.clear();  // cancelled: nothing changes
    Click(Dlg::kIdBrowse);
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("chosen *t.wav"));
}

// The converter's messages to the window, with a gate: while it is closed, the converter's
// next WM_FILE_SPLIT post waits there. The converter posts it from inside a buffer's
// conversion (stream state 3) once a part is full, so a closed gate holds a converter that is
// busy with its backlog for as long as the test needs.
class SplitGate final : public MessageSink {
public:
    explicit SplitGate(QObject* window) : window_(window) {}

    // Runs on the thread that posts, which is how a closed gate can stop the converter. Other
    // messages pass without touching the lock.
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override {
        if (message == WM_FILE_SPLIT) {
            std::unique_lock<std::mutex> lock(mutex_);
            // With the gate open this is false and the wait below returns at once; with the gate
            // closed the test can see through Held() that the converter has arrived. The wait
            // gives up the mutex, so Open() and Held() can still get it.
            held_ = closed_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !closed_; });
            held_ = false;
        }
        // The lock is released before the message goes on, so the delivery to the window never
        // happens while the gate's mutex is held.
        window_.Post(message, wParam, lParam);
    }
    void Close() {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    void Open() {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    // The converter waits at the closed gate.
    bool Held() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }

private:
    DialogMessageSink window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are touched by the converter and by the threads of the test, so they are read and
    // written only under mutex_.
    bool closed_ = false;
    bool held_ = false;
};

// The window converting to MP3 (quality mode, so the converter has work) from an input that
// fills every buffer at once, in 64 KB parts: the converter soon posts a split, where a closed
// gate holds it with the backlog waiting in the ring. A second recording replaces the first
// without a question.
class RecorderDlgBusyTest : public RecorderDlgTest {
protected:
    Dlg& MakeBusy() {
        waveIn_ = std::make_shared<wavein::TestWaveInService>("tone,speed=max");
        WriteSettings("[Others]\nSplitSizeValue=64\nSplitSizeUnit=1\nAskForOverwrite=0\n");
        Dlg& dlg = Make({"/OFILE", Path("busy.mp3")});
        codec::FormatRecord mp3;
        // If several formats fit, the last one is taken. If none does, the record keeps its
        // initial size of 0, which the check below reports.
        for (const codec::FormatRecord& f : codec::CodecManager::Instance().Formats(0x55))
            if (f.Fields().channels == 2 && f.Fields().sampleRate == 44100) mp3 = f;
        EXPECT_NE(mp3.byteCount, 0u) << "no 44.1 kHz stereo MP3 format";
        codecDialogs_.choice = mp3;
        dlg.ChooseFormat();
        Click(Dlg::kIdWave);  // RAW: the extension becomes mp3
        EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("busy.mp3"));
        // The gate needs the finished window to pass messages on to, and it has to be in place
        // before the first recording can post a split.
        gate_ = std::make_unique<SplitGate>(&dlg);
        // The converter now posts to the gate instead of straight to the window, while its message
        // boxes still go to the fixture's list. It keeps a bare pointer, so the gate must outlive
        // the converter's thread.
        dlg.Converter().Worker().SetOwner(gate_.get(), &boxes_);
        return dlg;
    }
    // Records with the gate closed until the converter is held in the middle of a buffer.
    void RecordUntilHeld(Dlg& dlg) {
        // Closed before Record: the input fills buffers without pacing, and a gate closed later
        // could miss the first split.
        gate_->Close();
        Click(Dlg::kIdRecord);
        // the window goes on with the start sequence meanwhile
        ASSERT_TRUE(
            WaitUntil([&] { return gate_->Held(); }, "the converter to be held at the gate"))
            << "the converter wrote no full part; state " << Text(Dlg::kIdState).toStdString()
            << ", " << boxes_.Count() << " boxes, " << dlg.Converter().BytesWritten()
            << " bytes written";
        // Being held is not enough: the tests rely on the converter standing in the middle of a
        // buffer, because that is what the presses of Stop meet.
        ASSERT_EQ(dlg.Converter().StreamState(), 3);
    }
    void TearDown() override {
        // The converter is let go, and the window, which joins it, goes before the gate the
        // converter posts to.
        if (gate_) gate_->Open();
        RecorderDlgTest::TearDown();
        // Members of this class would be destroyed before those of the base class, the gate thus
        // before a window still alive there. The explicit order in this method avoids that.
        gate_.reset();
    }

    std::unique_ptr<SplitGate> gate_;
};

TEST_F(RecorderDlgBusyTest, StopPressedAgainWhileConvertingDropsTheBacklog) {
    Dlg& dlg = MakeBusy();
    // A fatal failure in the helper returns only from the helper. The macro ends the test as well,
    // since the steps below need a converter that is really held.
    ASSERT_NO_FATAL_FAILURE(RecordUntilHeld(dlg));
    dlg.OnStopButton();
    dlg.OnStopButton();  // the converter is still busy with the backlog
    // The first press starts the stop and the second finds it unfinished. That second press
    // switches both workers to buffer mode 1, in which waiting buffers are given up instead of
    // being converted.
    ASSERT_EQ(dlg.StopPresses(), 2);
    EXPECT_EQ(dlg.Recorder().BufferMode(), 1);
    EXPECT_EQ(dlg.Converter().Worker().BufferMode(), 1);
    // Nobody closes the gate again, so later splits, including those of the second recording, pass
    // without a stop.
    gate_->Open();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); },
                          "the stop to finish"));  // the backlog is dropped
    // the file holds what was converted before the presses, and is complete
    EXPECT_GT(ProbeDurationSeconds(Path("busy.mp3")), 0.5);

    // Record resets the count and the buffer mode, and records: no answer to the two presses
    // ends it
    Click(Dlg::kIdRecord);
    EXPECT_EQ(dlg.StopPresses(), 0);
    EXPECT_EQ(dlg.Recorder().BufferMode(), 0);
    EXPECT_EQ(dlg.Converter().Worker().BufferMode(), 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The state alone could be reached without any output, so the recording also has to
            // have written something under the reset buffer mode.
            return dlg.Controller().CurrentState() == RecordingController::State::Recording &&
                   dlg.Converter().BytesWritten() > 0;
        },
        "the next recording to write"))
        << "state " << Text(Dlg::kIdState).toStdString();
    EXPECT_TRUE(dlg.Controller().Active());
    dlg.OnStopButton();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_GT(ProbeDurationSeconds(Path("busy.mp3")), 0.0);
}

TEST_F(RecorderDlgBusyTest, FourStopPressesWhileConvertingRebuildTheEngine) {
    Dlg& dlg = MakeBusy();
    ASSERT_NO_FATAL_FAILURE(RecordUntilHeld(dlg));
    // The fourth press rebuilds the engine, which ends the recorder and then waits for the
    // converter: once the recorder's thread is gone, the gate lets the converter go.
    const std::string recorderTask = "/proc/self/task/" + std::to_string(dlg.Recorder().ThreadId());
    // Were the path wrong from the start, the helper thread would take the recorder for finished
    // and open the gate too early.
    ASSERT_TRUE(std::filesystem::exists(recorderTask));
    // A separate thread is needed because the fourth press blocks this one: it waits for the
    // converter, the converter waits at the gate, and nobody else would open it.
    std::thread opener([&] {
        // If the recorder's thread does not end, the gate is opened after this time all the same,
        // so the test fails with a message and does not hang.
        const auto until = std::chrono::steady_clock::now() + ScaledDeadline(kWaitDeadline);
        while (std::filesystem::exists(recorderTask) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate_->Open();
    });
    for (int i = 0; i < 4; ++i) dlg.OnStopButton();
    // Joined before the next ASSERT: leaving the test with the thread still joinable would
    // terminate the whole process.
    opener.join();
    ASSERT_EQ(dlg.StopPresses(), 4);
    // four presses recreated both threads; one more Stop completes the stop sequence
    EXPECT_TRUE(dlg.Recorder().HasThread());
    EXPECT_TRUE(dlg.Converter().Worker().HasThread());
    dlg.OnStopButton();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    EXPECT_EQ(dlg.Converter().StreamState(), 0);
    EXPECT_GE(ProbeDurationSeconds(Path("busy.mp3")), 0.0);  // still a file ffprobe can read
}

TEST_F(RecorderDlgTest, ASplitRecordingShowsEachNewPartInTheTitle) {
    WriteSettings("[Others]\nSplitSizeValue=200\nSplitSizeUnit=1\n");  // 200 KB parts
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    // 200 x 1024 = 204,800 bytes. CD quality takes 176,400 bytes a second, so a part lasts about
    // 1.16 s, which is why each finished part is expected to exceed 1 s below.
    EXPECT_EQ(dlg.Ring().splitSizeBytes, 200u * 1024);
    std::vector<QString> titles;
    // Connected before Record, so the first title is in the list too. Collecting the changes
    // catches parts that follow each other faster than the test polls.
    QObject::connect(&dlg, &QWidget::windowTitleChanged,
                     [&](const QString& title) { titles.push_back(title); });
    Click(Dlg::kIdRecord);
    const auto seen = [&](const char* title) {
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    ASSERT_TRUE(WaitUntil([&] { return seen("take_0000000002.wav - Tapewise"); },
                          "the title of the second part"));
    // every part in turn, each as soon as it is open
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(titles[0], "take.wav - Tapewise");
    EXPECT_EQ(titles[1], "take_0000000001.wav - Tapewise");
    EXPECT_EQ(titles[2], "take_0000000002.wav - Tapewise");
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping(); }, "the stop to finish"));
    // Only the first two parts are measured: the third may have been cut short by Stop.
    EXPECT_GT(ProbeDurationSeconds(Path("take.wav")), 1.0);
    EXPECT_GT(ProbeDurationSeconds(Path("take_0000000001.wav")), 1.0);
}

TEST_F(RecorderDlgTest, ADroppedFileBecomesTheNameTemplate) {
    Dlg& dlg = Make(NamedFormatRun(Path("take.wav")));
    // An address that is no local file is refused, and the return value tells the caller that
    // nothing was taken.
    EXPECT_FALSE(dlg.OnDropFiles({QUrl("https://example.org/a.wav")}));
    // Of several files dropped together only the first is used; the window has a single name
    // template.
    EXPECT_TRUE(dlg.OnDropFiles({QUrl::fromLocalFile(QString::fromStdString(Path("dropped.wav"))),
                                 QUrl::fromLocalFile(QString::fromStdString(Path("other.wav")))}));
    EXPECT_EQ(Text(Dlg::kIdFileName).toStdString(), Path("dropped.wav"));
    EXPECT_EQ(dlg.Location().ExpandedName(), Path("dropped.wav"));
}

}  // namespace
}  // namespace tw::test

// The main window when something fails in the middle of its work, seen as the user meets it:
// the real window on the offscreen platform, Record pressed as a user would, a few seconds
// recorded from the test input, then one fault: a device call, the codec, the disk. Each row
// states what must follow: how many messages (one for a failure that ends the recording, none
// for a device call the retries absorb), that the recording stops by itself, that the window
// is back to ready exactly as before, that the file's header matches its data and holds
// everything written before the fault, that no thread or descriptor is left behind; and, with
// the fault healed, that the next Record in the same window records a good file. Every wait
// has a deadline. Last, the settings file that cannot be written.

#include <sys/mount.h>
#include <unistd.h>

#include <QLineEdit>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsItems.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/ConvertFaultInjection.h"
#include "platform/files/FaultInjection.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/output/OutputTestSupport.h"
#include "tests/ui/RecorderDlgFixture.h"

namespace tw::test {
namespace {

using Dlg = CRecorderDlg;
using wavein::WaveInCall;

int CountEntries(const char* folder) {
    int n = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++n;
    return n;
}

// What the descriptors of this process are open on.
std::string DescriptorTargets() {
    std::string list;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        list += it->path().filename().string() + " -> " +
                std::filesystem::read_symlink(it->path(), ignored).string() + "\n";
    }
    return list;
}

// Descriptors of this process open on `path` (also when it was deleted since).
int DescriptorsOn(const std::string& path) {
    int n = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(it->path(), ignored).string();
        if (target == path || target == path + " (deleted)") ++n;
    }
    return n;
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;  // little-endian host
}

// What the header of a WAV file says against what the file holds.
struct WaveCheck {
    std::string problem;  // empty: consistent
    std::uint64_t fileBytes = 0;
    std::uint64_t dataEnd = 0;  // offset of the first byte after the data
    std::uint32_t dataBytes = 0;
    std::uint32_t avgBytesPerSec = 0;
};

WaveCheck CheckWave(const std::string& path) {
    WaveCheck check;
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    check.fileBytes = bytes.size();
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        check.problem = "no RIFF WAVE header";
        return check;
    }
    if (U32(bytes, 4) + 8ull != bytes.size()) {
        check.problem = "RIFF size " + std::to_string(U32(bytes, 4)) + " + 8 is not the file's " +
                        std::to_string(bytes.size());
        return check;
    }
    std::size_t at = 12;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) {
            check.problem = "chunk header cut off";
            return check;
        }
        const std::string id = bytes.substr(at, 4);
        const std::uint64_t size = U32(bytes, at + 4);
        if (at + 8 + size > bytes.size()) {
            check.problem = "chunk '" + id + "' declares " + std::to_string(size) +
                            " bytes, the file holds " + std::to_string(bytes.size() - at - 8);
            return check;
        }
        if (id == "fmt " && size >= 16) check.avgBytesPerSec = U32(bytes, at + 16);
        if (id == "data") {
            check.dataBytes = static_cast<std::uint32_t>(size);
            check.dataEnd = at + 8 + size;
        }
        at += 8 + size + (size & 1);  // chunks start on even offsets
    }
    if (check.dataEnd == 0 || check.avgBytesPerSec == 0) check.problem = "no fmt or data chunk";
    return check;
}

// DiskFull: a real small tmpfs fills up (skipped where none can be mounted); InjectedDiskFull:
// the file layer answers ENOSPC once a second more is written.
enum class Fault {
    Device,
    Conversion,
    Write,
    Flush,
    CloseFile,
    DiskFull,
    InjectedDiskFull,
    FolderRemoved
};
// AtRestart: the device starts close to the end of its 32-bit byte count, so the recorder
// restarts it (stop, reset, start) a few seconds into the recording; the fault meets that.
enum class When { AtRecord, WhileRecording, AtStop, AtRestart };

struct FaultCase {
    const char* name;
    Fault fault;
    When when;
    WaveInCall call = WaveInCall::Open;  // Fault::Device
    int times = 0;                       // Fault::Device: failures, or kPermanent
    int boxes = 1;                       // messages the user meets
    const char* caption = "";            // of the message
    const char* text = "";               // the message's text, or a part of it (textPart)
    bool textPart = false;
    bool fileKept = true;  // a recording is left (false: nothing recorded)
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr int kPermanent = wavein::TestInputControl::kPermanent;
constexpr const char* kAudioInput = "Audio input";
constexpr const char* kDeviceText =
    "The audio input reported an unspecified error.\n\nScheduled failure of the test input.";

FaultCase DeviceRow(const char* name, WaveInCall call, int times, When when, int boxes) {
    FaultCase c{name, Fault::Device, when, call, times, boxes, kAudioInput, kDeviceText};
    c.fileKept = when != When::AtRecord;
    return c;
}

// Each device call where a recording meets it: Open, Prepare and Start when Record starts
// the device, AddBuffer with every buffer queued again, Stop, Reset, Unprepare and Close
// when the user stops. Calls that fail only a few times at the stop are absorbed by the
// retries; every other failure is reported once.
const FaultCase kCases[] = {
    DeviceRow("OpenOnce", WaveInCall::Open, 1, When::AtRecord, 1),
    DeviceRow("OpenAlways", WaveInCall::Open, kPermanent, When::AtRecord, 1),
    DeviceRow("PrepareOnce", WaveInCall::Prepare, 1, When::AtRecord, 1),
    DeviceRow("PrepareAlways", WaveInCall::Prepare, kPermanent, When::AtRecord, 1),
    DeviceRow("StartOnce", WaveInCall::Start, 1, When::AtRecord, 1),
    DeviceRow("StartAlways", WaveInCall::Start, kPermanent, When::AtRecord, 1),
    DeviceRow("AddBufferOnce", WaveInCall::AddBuffer, 1, When::WhileRecording, 1),
    DeviceRow("AddBufferAlways", WaveInCall::AddBuffer, kPermanent, When::WhileRecording, 1),
    DeviceRow("StopFewTimes", WaveInCall::Stop, 5, When::AtStop, 0),
    DeviceRow("StopAlways", WaveInCall::Stop, kPermanent, When::AtStop, 1),
    DeviceRow("ResetFewTimes", WaveInCall::Reset, 5, When::AtStop, 0),
    DeviceRow("ResetAlways", WaveInCall::Reset, kPermanent, When::AtStop, 1),
    DeviceRow("UnprepareFewTimes", WaveInCall::Unprepare, 5, When::AtStop, 0),
    DeviceRow("UnprepareAlways", WaveInCall::Unprepare, kPermanent, When::AtStop, 1),
    DeviceRow("CloseFewTimes", WaveInCall::Close, 5, When::AtStop, 0),
    DeviceRow("CloseAlways", WaveInCall::Close, kPermanent, When::AtStop, 1),
    DeviceRow("ResetFewTimesAtRestart", WaveInCall::Reset, 5, When::AtRestart, 0),
    DeviceRow("ResetAlwaysAtRestart", WaveInCall::Reset, kPermanent, When::AtRestart, 1),
    DeviceRow("StartOnceAtRestart", WaveInCall::Start, 1, When::AtRestart, 1),
    DeviceRow("StartAlwaysAtRestart", WaveInCall::Start, kPermanent, When::AtRestart, 1),
    // MP3 in a WAV file: the codec refuses a buffer in the middle of the recording.
    {"Mp3ConversionFails", Fault::Conversion, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - acmStreamConvert", "The requested operation cannot be performed."},
    {"WriteFailsWithEio", Fault::Write, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileWrite", "\n\nInput/output error", true},
    // ClosePeriod 1: the file is flushed after every second of audio.
    {"FlushFailsWithEio", Fault::Flush, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileClose", "\n\nInput/output error", true},
    {"CloseFailsWithEio", Fault::CloseFile, When::AtStop, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileClose", "\n\nInput/output error", true},
    {"DiskFills", Fault::DiskFull, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileWrite", "\n\nNo space left on device", true},
    {"InjectedDiskFills", Fault::InjectedDiskFull, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileWrite", "\n\nNo space left on device", true},
    // The folder is removed with the file open: nothing of the recording can be kept, and the
    // next flush (ClosePeriod 1) says so.
    {"FolderRemoved", Fault::FolderRemoved, When::WhileRecording, WaveInCall::Open, 0, 1,
     "Tapewise - OutFileClose", "\n\nNo such file or directory", true, false},
};

class RecorderDlgFaultTable : public RecorderDlgTest,
                              public ::testing::WithParamInterface<FaultCase> {
protected:
    void TearDown() override {
        files::ClearWriteFault();
        files::ClearCallFaults();
        codec::ClearConvertFault();
        RecorderDlgTest::TearDown();
    }

    // The enabled state of every control the recording state touches.
    std::map<int, bool> ControlStates() const {
        std::map<int, bool> states;
        for (int id : {Dlg::kIdRecord, Dlg::kIdStop, Dlg::kIdPause, Dlg::kIdWave, Dlg::kIdFileName,
                       Dlg::kIdBrowse, Dlg::kIdFormatLabel, Dlg::kIdFast, Dlg::kIdBufferMode,
                       Dlg::kIdPlay, Dlg::kIdExit})
            states[id] = dialog_->Control(id)->isEnabled();
        return states;
    }

    // The state field follows the timer: it still reads "ready" for a moment after Record, and
    // a failure's message can come before the window has handled the failure's report.
    bool Ready() const {
        return !dialog_->Stopping() && dialog_->Converter().StreamState() == 0 &&
               Text(Dlg::kIdState) == "ready";
    }

    // Back in the ready state exactly as before the recording.
    void ExpectReadyAsBefore(const std::map<int, bool>& before) {
        ASSERT_TRUE(WaitUntil([&] { return Ready(); }, "the window to be ready",
                              std::chrono::milliseconds(30000)))
            << "still " << Text(Dlg::kIdState).toStdString();
        EXPECT_EQ(dialog_->windowTitle(), "Tapewise 1.51");
        EXPECT_EQ(ControlStates(), before);
        EXPECT_EQ(Text(Dlg::kIdCpuUsage), "-");
        EXPECT_EQ(Text(Dlg::kIdQueue), "-");
        EXPECT_EQ(dialog_->CpuImage(), 0);
        EXPECT_FALSE(dialog_->InhibitsSleep());
        EXPECT_EQ(dialog_->Converter().StreamState(), 0);
    }

    // Builds and ends one window, so that what the toolkit starts once per process is
    // counted in the baseline.
    void WarmUp() {
        Make({"/OFFORM", "CD quality", "/OFILE", Path("warm.wav")});
        ASSERT_TRUE(WaitUntil([&] { return Ready(); }, "the window to be ready"));
        dialog_.reset();
        std::filesystem::remove(Path("Tapewise.ini"));
        ProbeDurationSeconds(Path("warm.wav"));  // the child process machinery, too
    }

    void ChooseMp3() {
        codec::FormatRecord mp3;
        for (const codec::FormatRecord& f : codec::CodecManager::Instance().Formats(0x55))
            if (f.Fields().channels == 2 && f.Fields().sampleRate == 44100) mp3 = f;
        ASSERT_NE(mp3.byteCount, 0u) << "no 44.1 kHz stereo MP3 format";
        codecDialogs_.choice = mp3;
        codecDialogs_.choiceName = "mp3";
        dialog_->ChooseFormat();
    }

    void SetName(const std::string& path) {
        auto* name = qobject_cast<QLineEdit*>(dialog_->Control(Dlg::kIdFileName));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
    }
};

TEST_P(RecorderDlgFaultTable, TheUserMeetsOneClearEndAndTheNextRecordWorks) {
    const FaultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(WarmUp());
    const int tasksBefore = CountEntries("/proc/self/task");
    const int descriptorsBefore = CountEntries("/proc/self/fd");
    const std::string targetsBefore = DescriptorTargets();
    const std::size_t locksBefore = power_.LocksHandedOut();

    std::optional<TmpfsMount> smallDisk;
    std::string folder = Path("out");
    std::filesystem::create_directories(folder);
    if (c.fault == Fault::DiskFull) {
        smallDisk.emplace(2u << 20);  // three seconds of CD audio at four times real time
        if (!smallDisk->IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << smallDisk->Error();
        folder = smallDisk->Path();
    }
    const std::string take = folder + "/take.wav";
    if (c.fault == Fault::Flush || c.fault == Fault::FolderRemoved)
        WriteSettings("[Others]\nClosePeriod=1\n");

    auto input = std::make_shared<wavein::TestWaveInService>("tone,speed=4");
    waveIn_ = input;
    Make({"/OFFORM", "CD quality", "/OFILE", take});
    ASSERT_TRUE(WaitUntil([&] { return Ready(); }, "the window to be ready"));
    if (c.fault == Fault::Conversion) {
        ASSERT_NO_FATAL_FAILURE(ChooseMp3());
    }
    ASSERT_EQ(Text(Dlg::kIdFileName).toStdString(), take);
    const std::map<int, bool> readyStates = ControlStates();
    ASSERT_TRUE(readyStates.at(Dlg::kIdRecord));

    // The fault, at its moment.
    std::uint64_t bytesBeforeFault = 0;
    const auto inject = [&] {
        bytesBeforeFault = std::filesystem::exists(take) ? std::filesystem::file_size(take) : 0;
        switch (c.fault) {
            case Fault::Device:
                input->Control().Fail(c.call, wavein::MMSYSERR_ERROR, c.times);
                break;
            case Fault::Conversion:
                codec::InjectConvertFault(codec::kErrNotPossible, 0);
                break;
            case Fault::Write:
                files::InjectWriteFault(EIO, 0);
                break;
            case Fault::Flush:
                files::InjectCallFault(files::FileCall::Sync, EIO);
                break;
            case Fault::CloseFile:
                files::InjectCallFault(files::FileCall::Close, EIO, 1);
                break;
            case Fault::DiskFull:
                break;  // the tmpfs fills up by itself
            case Fault::InjectedDiskFull:
                files::InjectWriteFault(ENOSPC, 705600);  // a second more fits
                break;
            case Fault::FolderRemoved:
                std::filesystem::remove_all(folder);
                break;
        }
    };
    if (c.when == When::AtRestart) {
        // Three seconds of audio before the restart threshold (sixteen seconds before the wrap).
        input->Control().SetStartPosition(4294967295u - 19u * 176400u);
    }
    if (c.when == When::AtRecord) inject();
    Click(Dlg::kIdRecord);
    std::uint32_t resetsBefore = 0;
    if (c.when == When::AtRestart) {
        ASSERT_TRUE(WaitUntil([&] { return dialog_->windowTitle() == "take.wav - Tapewise"; },
                              "the title \"take.wav - Tapewise\""));
        ASSERT_EQ(boxes_.Count(), 0u);
        resetsBefore = input->Control().Calls(WaveInCall::Reset);
        inject();
        if (c.boxes == 0) {
            // Restarted, and recording on: a second more in the file after the restart.
            ASSERT_TRUE(
                WaitUntil([&] { return input->Control().Calls(WaveInCall::Reset) > resetsBefore; },
                          "the device to be reset"))
                << "no restart";
            const std::uint64_t atRestart = std::filesystem::file_size(take);
            ASSERT_TRUE(
                WaitUntil([&] { return std::filesystem::file_size(take) > atRestart + 176400; },
                          "a second more in the file after the restart"))
                << "the recording does not go on after the restart";
            EXPECT_GE(input->Control().Failures(WaveInCall::Reset), 1u);
            Click(Dlg::kIdStop);
        }
    } else if (c.when != When::AtRecord) {
        ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 200; },
                              "2 s of recording time"))
            << "nothing recorded";
        if (c.fault == Fault::Conversion) {
            // The encoder may lag the recording: wait until a second of MP3 is in the file.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    std::error_code missing;
                    return std::filesystem::file_size(take, missing) > 16000 + 100 && !missing;
                },
                "a second of MP3 in the file"))
                << "no MP3 written";
        }
        ASSERT_EQ(boxes_.Count(), 0u);
        inject();
    }
    if (c.when == When::AtStop) Click(Dlg::kIdStop);
    // A failure that must be reported ends the recording by itself: nobody presses Stop.
    if (c.boxes > 0) {
        ASSERT_TRUE(WaitUntil([&] { return boxes_.Count() >= 1; }, "a message box",
                              std::chrono::milliseconds(30000)))
            << "no message";
        // The report that ends the recording reaches the window (the box may come first).
        if (c.when != When::AtStop) {
            ASSERT_TRUE(WaitUntil([&] { return outcome_.EngineErrorSeen(); }, "the engine error"))
                << "the recording was not told to stop";
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectReadyAsBefore(readyStates));
    EXPECT_EQ(DescriptorsOn(take), 0) << "the output file is still open";
    const auto shown = boxes_.Shown();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.boxes)) << [&] {
        std::string all;
        for (const auto& box : shown) all += box.caption + ": " + box.text + "\n";
        return all;
    }();
    if (c.boxes > 0) {
        EXPECT_EQ(shown[0].caption, c.caption);
        if (c.textPart) {
            EXPECT_EQ(shown[0].text, take + c.text);
        } else {
            EXPECT_EQ(shown[0].text, c.text);
        }
        EXPECT_TRUE(outcome_.EngineErrorSeen() || c.when == When::AtStop);
    }

    // The file holds what was written before the fault, and its header says so.
    if (!c.fileKept) {
        EXPECT_FALSE(std::filesystem::exists(take)) << "a file without audio was left";
    } else {
        const WaveCheck check = CheckWave(take);
        ASSERT_EQ(check.problem, "") << take;
        EXPECT_GE(check.dataEnd, bytesBeforeFault) << "audio written before the fault is lost";
        EXPECT_GT(check.dataBytes, 0u);
        const double seconds = ProbeDurationSeconds(take);
        if (c.fault == Fault::Conversion) {
            // At least the second of MP3 that was in the file when the codec failed.
            EXPECT_GT(seconds, 0.9);
            EXPECT_NEAR(seconds, static_cast<double>(check.dataBytes) / check.avgBytesPerSec, 0.1);
        } else {
            EXPECT_NEAR(seconds, static_cast<double>(check.dataBytes) / check.avgBytesPerSec, 0.02);
        }
    }

    // Healed, the same window records a good file.
    input->Control().Clear();
    files::ClearWriteFault();
    files::ClearCallFaults();
    codec::ClearConvertFault();
    const std::string second = Path("second.wav");
    SetName(second);
    Click(Dlg::kIdRecord);
    // Two seconds of CD audio in the file (the time field still shows the first recording).
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code missing;
            const auto bytes = std::filesystem::file_size(second, missing);
            return !missing && bytes > 2 * 176400;
        },
        "two seconds in the second recording"))
        << "the second recording does not record: " << Text(Dlg::kIdState).toStdString() << ", "
        << boxes_.Count() << " messages, the last: "
        << (boxes_.Count() ? boxes_.Shown().back().caption + ": " + boxes_.Shown().back().text
                           : "");
    Click(Dlg::kIdStop);
    ASSERT_NO_FATAL_FAILURE(ExpectReadyAsBefore(readyStates));
    EXPECT_EQ(boxes_.Count(), static_cast<std::size_t>(c.boxes));
    const WaveCheck good = CheckWave(second);
    EXPECT_EQ(good.problem, "") << second;
    EXPECT_GT(ProbeDurationSeconds(second), 1.5);

    dialog_.reset();
    // A thread just joined (or one the toolkit ends by itself, such as the one behind the last
    // ffprobe run) may leave the task list a moment later.
    HoldsWithin([&] { return CountEntries("/proc/self/task") <= tasksBefore; },
                std::chrono::milliseconds(10000));
    EXPECT_EQ(CountEntries("/proc/self/task"), tasksBefore) << "a thread was left behind";
    // The test's power service keeps one end of each sleep lock it handed out.
    const std::size_t locks = power_.LocksHandedOut() - locksBefore;
    for (std::size_t i = locksBefore; i < power_.LocksHandedOut(); ++i)
        EXPECT_TRUE(power_.LockReleased(i)) << "sleep lock " << i << " still held";
    EXPECT_EQ(CountEntries("/proc/self/fd"), descriptorsBefore + static_cast<int>(locks))
        << "a descriptor was left open; before:\n"
        << targetsBefore << "after:\n"
        << DescriptorTargets();
}

INSTANTIATE_TEST_SUITE_P(Faults, RecorderDlgFaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// The settings file cannot be written. Nothing can be done about it while recording, and an
// unattended recorder must not stop at a box nobody answers: a failed write is neither
// detected nor reported, the values stay in memory, and the file on disk stays as it was.
// The file lies on a small file system of its own that fails for root too: mounted read-only,
// or full.
struct SettingsCase {
    const char* name;
    bool readOnly;  // else full
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

class RecorderDlgUnwritableSettings : public RecorderDlgTest,
                                      public ::testing::WithParamInterface<SettingsCase> {};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(RecorderDlgUnwritableSettings, NothingIsReportedTheRecordingCompletesAndTheFileStays) {
    const SettingsCase& c = GetParam();
    TmpfsMount disk(256u << 10);
    if (!disk.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.Error();
    const std::string ini = disk.File("Tapewise.ini");
    std::ofstream(ini) << "[FileFormat]\nFileName=" << Path("old.wav")
                       << "\n[Others]\nRunCounter=5\nClosePeriod=1\n";
    if (c.readOnly) {
        ASSERT_EQ(::mount("tapewise-test", disk.Path().c_str(), "tmpfs",
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                  0)
            << std::strerror(errno);
    } else {
        // Filled up to the last byte.
        std::ofstream filler(disk.File("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    const std::string bytesBefore = ReadBytes(ini);
    const std::vector<std::string> namesBefore = Names(disk.Path());
    ASSERT_FALSE(bytesBefore.empty());
    {
        std::ofstream probe(disk.File("probe"));
        probe << std::string(8192, 'y');
        probe.flush();
        ASSERT_FALSE(probe.good()) << "the settings' file system still takes writes";
    }
    std::error_code ignored;
    std::filesystem::remove(disk.File("probe"), ignored);
    // What the toolkit starts once per process is in the baseline.
    Make({"/OFFORM", "CD quality", "/OFILE", Path("warm.wav")});
    dialog_.reset();
    const int tasksBefore = CountEntries("/proc/self/task");
    settingsPath_ = ini;

    Dlg& dlg = Make({"/OFFORM", "CD quality", "/OFILE", Path("take.wav")});
    ASSERT_TRUE(WaitUntil([&] { return Text(Dlg::kIdState) == "ready"; }, "the state \"ready\""));
    int runCounter = 0;
    dlg.Settings().GetInt(item::RunCounter, runCounter);
    EXPECT_EQ(runCounter, 6);  // counted in memory

    // Choosing a format writes it at once: that write fails unseen, the choice holds.
    const auto adpcm = codec::CodecManager::Instance().Formats(0x11);
    ASSERT_FALSE(adpcm.empty());
    codecDialogs_.choice = adpcm.front();
    codecDialogs_.choiceName = "adpcm";
    dlg.ChooseFormat();
    EXPECT_TRUE(Text(Dlg::kIdFormatLabel).contains("ADPCM"))
        << Text(Dlg::kIdFormatLabel).toStdString();
    std::string formatName;
    dlg.Settings().GetString(item::OutFormatName, formatName);
    EXPECT_EQ(formatName, "adpcm");
    ASSERT_TRUE(dlg.Control(Dlg::kIdRecord)->isEnabled());

    Click(Dlg::kIdRecord);
    ASSERT_TRUE(WaitUntil([&] { return Hundredths(Text(Dlg::kIdRecordingTime)) >= 300; },
                          "3 s of recording time"));
    Click(Dlg::kIdStop);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Stopping() && Text(Dlg::kIdState) == "ready"; },
                          "the stop to finish in the state \"ready\""));
    EXPECT_GT(ProbeDurationSeconds(Path("take.wav")), 2.0);
    EXPECT_EQ(CheckWave(Path("take.wav")).problem, "");

    // Closing writes every item: it fails unseen, and the window closes.
    Click(Dlg::kIdExit);
    ASSERT_TRUE(WaitUntil([&] { return dlg.Destroyed(); }, "the window to close"))
        << "the window does not close";
    EXPECT_EQ(boxes_.Count(), 0u) << boxes_.Shown()[0].caption << ": " << boxes_.Shown()[0].text;
    EXPECT_FALSE(outcome_.EngineErrorSeen());
    dialog_.reset();
    EXPECT_EQ(ReadBytes(ini), bytesBefore);
    EXPECT_EQ(Names(disk.Path()), namesBefore) << "a temporary file was left next to it";
    HoldsWithin([&] { return CountEntries("/proc/self/task") <= tasksBefore; },
                std::chrono::milliseconds(10000));
    EXPECT_EQ(CountEntries("/proc/self/task"), tasksBefore);
}

INSTANTIATE_TEST_SUITE_P(Settings, RecorderDlgUnwritableSettings,
                         ::testing::Values(SettingsCase{"ReadOnlyMount", true},
                                           SettingsCase{"FullDisk", false}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tw::test

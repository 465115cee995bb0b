// One table of faults for the whole engine: both workers on the counter test input, the file
// flushed after every buffer, a few buffers recorded, then one fault. Each row says what the
// user must get (how many boxes, which caption and text, whether WM_ENGINE_ERROR is posted),
// and every row checks the same promises: the stop sequence completes and both workers are
// idle again, the file left on disk is a WAV file whose header describes exactly its data and
// which keeps everything flushed before the fault, no thread, descriptor or device is left
// behind, nothing waits without a deadline, and the same engine then records again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/CConvertThread.h"
#include "engine/CRecordThread.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/ConvertFaultInjection.h"
#include "platform/files/FaultInjection.h"
#include "platform/wavein/TestInputControl.h"
#include "tests/engine/ConvertTestSupport.h"
#include "tests/support/Wait.h"

namespace tw::testing {
namespace {

using wavein::WaveInCall;
constexpr int kForGood = wavein::TestInputControl::kPermanent;

// ---- the rows ---------------------------------------------------------------------------------

enum class When {
    AtStart,  // scheduled before the start command
    Mid,      // after a few buffers were converted and flushed
};

enum class Output { Pcm, ImaAdpcm, Mp3 };

enum class FileAfter {
    Kept,  // the recording stays on disk
    None,  // no file (nothing was recorded, or the file was deleted under the recorder)
    Any,   // either, depending on how far the start got; consistent when present
};

enum class TextKind {
    Device,  // starts with the wave input's text for `code`
    File,    // the file's path, an empty line and the system's text for errno `code`
    Codec,   // exactly `exact`
};

// What the fault knows of the rig when it strikes.
struct FaultContext {
    wavein::TestInputControl* control = nullptr;
    std::string folder;            // the folder the recording is in
    std::uint32_t bufferSize = 0;  // bytes of one capture buffer
    bool onTmpfs = false;          // the file is on a small tmpfs that fills up by itself
};

struct FaultRow {
    const char* name;
    When when;
    void (*inject)(FaultContext&);
    std::size_t boxes;  // message boxes the user sees: 0 or 1
    const char* caption = "";
    TextKind textKind = TextKind::Device;
    int code = 0;
    const char* exact = "";
    bool engineError = false;  // WM_ENGINE_ERROR posted
    FileAfter file = FileAfter::Kept;
    bool deviceOpenAfterStop = false;  // the device could not be closed by the stop
    Output output = Output::Pcm;
    bool smallDisk = false;      // record onto a small tmpfs
    bool untilReported = false;  // records until the fault is reported, however long
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

template <WaveInCall call, wavein::MMRESULT result, int times>
void FailDevice(FaultContext& c) {
    c.control->Fail(call, result, times);
}

constexpr const char* kAudioInput = "Audio input";
constexpr wavein::MMRESULT kBusy = wavein::MMSYSERR_ALLOCATED;
constexpr wavein::MMRESULT kNoMem = wavein::MMSYSERR_NOMEM;
constexpr wavein::MMRESULT kNoDriver = wavein::MMSYSERR_NODRIVER;
constexpr wavein::MMRESULT kError = wavein::MMSYSERR_ERROR;

// A failing call that is not retried fails once; the retried calls (stop, reset, unprepare,
// close) refuse a few times and then give in, which the retries must absorb silently.
FaultRow DeviceRow(const char* name, When when, void (*inject)(FaultContext&), std::size_t boxes,
                   wavein::MMRESULT code, bool engineError, FileAfter file,
                   bool deviceOpenAfterStop = false) {
    FaultRow row{name, when, inject, boxes, kAudioInput, TextKind::Device, static_cast<int>(code)};
    row.engineError = engineError;
    row.file = file;
    row.deviceOpenAfterStop = deviceOpenAfterStop;
    return row;
}

FaultRow FileRow(const char* name, void (*inject)(FaultContext&), const char* caption, int code,
                 FileAfter file = FileAfter::Kept) {
    FaultRow row{name, When::Mid, inject, 1, caption, TextKind::File, code};
    row.engineError = true;
    row.file = file;
    return row;
}

FaultRow CodecRow(const char* name, Output output, void (*inject)(FaultContext&),
                  const char* exact) {
    FaultRow row{name, When::Mid, inject, 1, "Tapewise - acmStreamConvert", TextKind::Codec,
                 0,    exact};
    row.engineError = true;
    row.output = output;
    return row;
}

std::vector<FaultRow> Rows() {
    using F = FileAfter;
    const When start = When::AtStart;
    const When mid = When::Mid;
    std::vector<FaultRow> rows = {
        // The start's calls: the recording never gets going; its empty file goes.
        DeviceRow("OpenFailsOnce", start, FailDevice<WaveInCall::Open, kBusy, 1>, 1, kBusy, true,
                  F::None),
        DeviceRow("OpenFailsForGood", start, FailDevice<WaveInCall::Open, kBusy, kForGood>, 1,
                  kBusy, true, F::None),
        DeviceRow("PrepareFailsOnce", start, FailDevice<WaveInCall::Prepare, kNoMem, 1>, 1, kNoMem,
                  true, F::None),
        DeviceRow("PrepareFailsForGood", start, FailDevice<WaveInCall::Prepare, kNoMem, kForGood>,
                  1, kNoMem, true, F::None),
        DeviceRow("StartFailsOnce", start, FailDevice<WaveInCall::Start, kNoDriver, 1>, 1,
                  kNoDriver, true, F::None),
        DeviceRow("StartFailsForGood", start, FailDevice<WaveInCall::Start, kNoDriver, kForGood>, 1,
                  kNoDriver, true, F::None),
        // The reset right after the open is made once: reported, the open goes on, and the
        // main window's stop follows.
        DeviceRow("ResetAfterOpenFailsOnce", start, FailDevice<WaveInCall::Reset, kError, 1>, 1,
                  kError, true, F::Any),
        // Queueing a buffer in the middle of a recording.
        DeviceRow("AddBufferFailsOnce", mid, FailDevice<WaveInCall::AddBuffer, kNoMem, 1>, 1,
                  kNoMem, true, F::Kept),
        DeviceRow("AddBufferFailsForGood", mid, FailDevice<WaveInCall::AddBuffer, kNoMem, kForGood>,
                  1, kNoMem, true, F::Kept),
        // The stop's calls: retried for about a second. Stop, reset and unprepare are on the
        // way to a stop and do not post; a close that fails for good does.
        DeviceRow("StopRefusedAFewTimes", mid, FailDevice<WaveInCall::Stop, kError, 5>, 0, 0, false,
                  F::Kept),
        DeviceRow("StopFailsForGood", mid, FailDevice<WaveInCall::Stop, kError, kForGood>, 1,
                  kError, false, F::Kept),
        DeviceRow("ResetRefusedAFewTimes", mid, FailDevice<WaveInCall::Reset, kError, 5>, 0, 0,
                  false, F::Kept),
        DeviceRow("ResetFailsForGood", mid, FailDevice<WaveInCall::Reset, kError, kForGood>, 1,
                  kError, false, F::Kept, true),
        DeviceRow("UnprepareRefusedAFewTimes", mid, FailDevice<WaveInCall::Unprepare, kError, 5>, 0,
                  0, false, F::Kept),
        DeviceRow("UnprepareFailsForGood", mid, FailDevice<WaveInCall::Unprepare, kError, kForGood>,
                  1, kError, false, F::Kept, true),
        DeviceRow("CloseRefusedAFewTimes", mid, FailDevice<WaveInCall::Close, kError, 5>, 0, 0,
                  false, F::Kept),
        DeviceRow("CloseFailsForGood", mid, FailDevice<WaveInCall::Close, kError, kForGood>, 1,
                  kError, true, F::Kept, true),

        // The codec fails in the middle of the recording.
        CodecRow(
            "ImaAdpcmConversionFails", Output::ImaAdpcm,
            [](FaultContext&) { codec::InjectConvertFault(codec::kErrNotPossible, 0); },
            "The requested operation cannot be performed."),
        CodecRow(
            "Mp3ConversionFails", Output::Mp3,
            [](FaultContext&) { codec::InjectConvertFault(codec::kErrNoMemory, 0); },
            "The system is unable to allocate resources."),

        // The file.
        FileRow(
            "WriteFailsWithEio", [](FaultContext&) { files::InjectWriteFault(EIO, 0); },
            "Tapewise - OutFileWrite", EIO),
        FileRow(
            "FlushFailsWithEio",
            [](FaultContext&) { files::InjectCallFault(files::FileCall::Sync, EIO); },
            "Tapewise - OutFileClose", EIO),
        FileRow(
            "CloseFailsWithEio",
            [](FaultContext&) { files::InjectCallFault(files::FileCall::Close, EIO, 1); },
            "Tapewise - OutFileClose", EIO),
        // Writes to a file whose folder is gone still succeed; the flush after them must tell
        // the user that nothing of this recording will remain.
        FileRow(
            "FolderRemovedWhileRecording",
            [](FaultContext& c) { std::filesystem::remove_all(c.folder); },
            "Tapewise - OutFileClose", ENOENT, FileAfter::None),
    };
    // The file system fills up: a real small tmpfs (the row is skipped where none can be
    // mounted), and in the second row the injected full disk.
    FaultRow full = FileRow(
        "DiskFillsUp", [](FaultContext&) {}, "Tapewise - OutFileWrite", ENOSPC);
    full.smallDisk = true;
    full.untilReported = true;
    rows.push_back(full);
    FaultRow injected = FileRow(
        "InjectedDiskFillsUp",
        [](FaultContext& c) { files::InjectWriteFault(ENOSPC, 5ull * c.bufferSize / 2); },
        "Tapewise - OutFileWrite", ENOSPC);
    injected.untilReported = true;
    rows.push_back(injected);
    return rows;
}

// ---- checks -----------------------------------------------------------------------------------

std::size_t EntriesIn(const char* folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// The descriptors of this process that refer to something under `folder`.
std::vector<std::string> DescriptorsUnder(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(folder, 0) == 0) found.push_back(target);
    }
    return found;
}

// Runs `work` on its own thread and fails (ending the process, since the work cannot be
// abandoned) when it does not finish within the scaled `deadline`.
void WithinDeadline(const char* what, std::chrono::milliseconds deadline,
                    std::function<void()> work) {
    const std::chrono::milliseconds scaled = test::ScaledDeadline(deadline);
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(scaled) == std::future_status::ready) {
        done.get();
        return;
    }
    std::fprintf(stderr, "%s did not finish within %lld ms\n", what,
                 static_cast<long long>(scaled.count()));
    std::fflush(stderr);
    std::_Exit(2);
}

// The WAV file at `path`: the RIFF size, the data size and the fact chunk agree with what is
// on disk, ffprobe reads it, and its data begins with `flushed`.
void ExpectConsistentWav(const std::string& path, const WAVEFORMATEX& format,
                         const std::vector<std::uint8_t>& flushed) {
    const std::vector<std::uint8_t> bytes = test::ReadAll(path);
    const auto chunk = ReadDataChunk(path);
    ASSERT_TRUE(chunk) << path << " has no data chunk";
    ASSERT_GE(bytes.size(), chunk->offset + chunk->declaredSize)
        << "the header declares more data than the file holds";
    std::size_t end = chunk->offset + chunk->declaredSize;
    if (chunk->hasInfoList) {
        if (test::TagAt(bytes, end) != "LIST") ++end;  // behind odd-sized data
        end += 8 + test::U32At(bytes, end + 4);
    }
    EXPECT_EQ(bytes.size(), end) << "bytes on disk that the header does not describe";
    EXPECT_EQ(test::U32At(bytes, 4), bytes.size() - 8) << "RIFF size";
    for (std::size_t at = 12; at + 12 <= chunk->offset; at += 8 + test::U32At(bytes, at + 4)) {
        if (test::TagAt(bytes, at) != "fact") continue;
        const double seconds = static_cast<double>(chunk->declaredSize) / format.nAvgBytesPerSec;
        EXPECT_EQ(test::U32At(bytes, at + 8),
                  static_cast<std::uint32_t>(seconds * format.nSamplesPerSec))
            << "the fact chunk's sample count";
    }
    ASSERT_GE(chunk->bytes.size(), flushed.size()) << "flushed data is missing";
    EXPECT_TRUE(std::equal(flushed.begin(), flushed.end(), chunk->bytes.begin()))
        << "the data flushed before the fault changed";
    if (test::HaveFfprobe()) {
        const test::ProbeResult probe = test::Probe(path);
        EXPECT_EQ(probe.exitCode, 0) << probe.output;
    }
}

// ---- the fixture --------------------------------------------------------------------------

class FaultTable : public ConvertFixture, public ::testing::WithParamInterface<FaultRow> {
protected:
    void TearDown() override {
        ClearFaults();
        ConvertFixture::TearDown();
    }

    void ClearFaults() {
        if (service_) service_->Control().Clear();
        files::ClearWriteFault();
        files::ClearCallFaults();
        codec::ClearConvertFault();
    }

    // Takes messages as the main window handles them (the converter's start starts the
    // recorder; WM_ENGINE_ERROR begins the stop; the recorder's stop stops the converter)
    // until `done` holds for one. False after the deadline.
    bool Drive(const std::function<bool(const PostedMessage&)>& done, std::string_view what) {
        return PumpUntil(
            [&](const PostedMessage& m) {
                if (m.message == WM_WORKER_STARTED && m.wParam == kConvertWorkerId && !stopping_) {
                    recorder_->RequestStart();
                }
                if (m.message == WM_ENGINE_ERROR) BeginStop();
                if (m.message == WM_WORKER_STOPPED && m.wParam == kRecordWorkerId) {
                    recorderStoppedAt_ = log_.size();
                    converter_->RequestStop();
                }
                return done(m);
            },
            what);
    }

    void BeginStop() {
        if (stopping_) return;
        stopping_ = true;
        recorder_->RequestStop();
    }

    bool DriveUntilStopped() {
        return Drive(
            [](const PostedMessage& m) {
                return m.message == WM_WORKER_STOPPED && m.wParam == kConvertWorkerId;
            },
            "the converter to stop");
    }

    // Drives until `buffers` more buffers were converted.
    bool DriveBuffers(std::size_t buffers) {
        std::size_t seen = 0;
        return Drive(
            [&](const PostedMessage& m) {
                return m.message == WM_CONV_PROGRESS && m.wParam != 0 && ++seen >= buffers;
            },
            "the buffers to be converted");
    }

    void BeginRecording(const std::string& path) {
        filePath_ = path;
        stopping_ = false;
        recorderStoppedAt_ = 0;
        log_.clear();
        converter_->SetFileName(path);
        converter_->RequestStart();
    }

    // Nothing about the position after the recorder's stop: it is idle again.
    void ExpectWorkersIdle() {
        ASSERT_GT(recorderStoppedAt_, 0u) << "the recorder never stopped";
        for (std::size_t i = recorderStoppedAt_; i < log_.size(); ++i) {
            EXPECT_NE(log_[i].message, WM_REC_POSITION) << "position posted after the stop";
        }
        EXPECT_EQ(converter_->GetState(), CConvertThread::kStateIdle);
    }

    std::int64_t OpenDevices() const {
        const wavein::TestInputControl& c = service_->Control();
        return static_cast<std::int64_t>(c.Calls(WaveInCall::Open) - c.Failures(WaveInCall::Open)) -
               static_cast<std::int64_t>(c.Calls(WaveInCall::Close) -
                                         c.Failures(WaveInCall::Close));
    }

    bool stopping_ = false;
    std::size_t recorderStoppedAt_ = 0;  // log_ index behind the recorder's WM_WORKER_STOPPED
};

WAVEFORMATEX_EXT OutputOf(Output output) {
    switch (output) {
        case Output::Pcm:
            break;
        case Output::ImaAdpcm:
            return FindOutputFormat(0x11, 8000, 2);
        case Output::Mp3:
            return FindOutputFormat(0x55, 44100, 2, 16000);
    }
    return RigOptions::PcmOutput(8000, 2, 16);
}

TEST_P(FaultTable, RightReportCleanStopFlushedDataKeptAndRecordsAgain) {
    const FaultRow& row = GetParam();
    RigOptions options;
    options.input = "counter,speed=10";
    options.output = OutputOf(row.output);
    options.bufferCount = 8;
    options.closePeriod = 1;  // flushed after every buffer
    ASSERT_NE(options.output.format.wFormatTag, 0);
    const bool pcm = row.output == Output::Pcm;

    std::optional<test::TmpfsMount> small;
    std::string folder = dir_.File("rec");
    if (row.smallDisk) {
        small.emplace(256u << 10);
        if (!small->IsMounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << small->Error();
        folder = small->Path();
    }
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/take.wav";

    // A sanitizer starts a thread of its own along with the first thread the process makes:
    // make one before counting, and count once it is gone.
    pid_t warmUp = 0;
    std::thread([&warmUp] { warmUp = ::gettid(); }).join();
    const std::string warmUpTask = "/proc/self/task/" + std::to_string(warmUp);
    ASSERT_TRUE(test::WaitUntil([&] { return !std::filesystem::exists(warmUpTask); },
                                "the warm-up thread to leave the task list"));
    const std::size_t threadsBefore = EntriesIn("/proc/self/task");
    const std::size_t descriptorsBefore = EntriesIn("/proc/self/fd");
    Make(options);
    FaultContext context{&service_->Control(), folder, ring_.bufferSize,
                         small && small->IsMounted()};

    // ---- the recording with its fault
    std::vector<std::uint8_t> flushed;
    if (row.when == When::AtStart) row.inject(context);
    BeginRecording(path);
    if (row.when == When::Mid) {
        ASSERT_TRUE(DriveBuffers(2)) << "the recording did not get going";
        // Held after its flush, the converter leaves the file as it is while it is read and
        // the fault is set up.
        sink_.CloseGate();
        ASSERT_TRUE(sink_.WaitUntilHeld());
        const auto chunk = ReadDataChunk(path);
        row.inject(context);
        sink_.OpenGate();
        ASSERT_TRUE(chunk);
        ASSERT_GE(chunk->bytes.size(), 2u * options.output.format.nAvgBytesPerSec / 2);
        flushed = chunk->bytes;
        if (pcm) {
            EXPECT_TRUE(IsCounterStream(flushed, 0));
        }
        // A fault that shows only at the stop: a few more buffers converted and queued again
        // at the device, then the user's stop. A disk that fills up is recorded until it is
        // full.
        const std::uint32_t queuedBefore = service_->Control().Calls(WaveInCall::AddBuffer);
        std::size_t more = 0;
        ASSERT_TRUE(Drive(
            [&](const PostedMessage& m) {
                if (m.message == WM_CONV_PROGRESS && m.wParam != 0) ++more;
                if (m.message == WM_ENGINE_ERROR) return true;
                return !row.untilReported && more >= 3 &&
                       service_->Control().Calls(WaveInCall::AddBuffer) >= queuedBefore + 3;
            },
            "the failure or three more buffers"))
            << "the recording neither failed nor went on";
        BeginStop();  // nothing more when the error began it
    }
    ASSERT_TRUE(DriveUntilStopped()) << "the stop sequence did not complete";

    EXPECT_EQ(Count(WM_ENGINE_ERROR), row.engineError ? 1u : 0u);
    ASSERT_EQ(boxes_.Count(), row.boxes);
    if (row.boxes == 1) {
        const ShownBox box = boxes_.Shown()[0];
        EXPECT_EQ(box.caption, row.caption);
        switch (row.textKind) {
            case TextKind::Device:
                EXPECT_EQ(box.text.rfind(
                              wavein::WaveInResultText(static_cast<wavein::MMRESULT>(row.code)), 0),
                          0u)
                    << box.text;
                break;
            case TextKind::File:
                EXPECT_EQ(box.text, path + "\n\n" + std::strerror(row.code));
                break;
            case TextKind::Codec:
                EXPECT_EQ(box.text, row.exact);
                break;
        }
    }
    ExpectWorkersIdle();
    EXPECT_EQ(OpenDevices(), row.deviceOpenAfterStop ? 1 : 0);
    EXPECT_TRUE(DescriptorsUnder(folder).empty()) << DescriptorsUnder(folder)[0];

    const bool exists = test::FileExists(path);
    if (row.file == FileAfter::Kept) {
        EXPECT_TRUE(exists) << "the recording is gone";
    }
    if (row.file == FileAfter::None) {
        EXPECT_FALSE(exists) << "a file was left behind";
    }
    if (exists) {
        ExpectConsistentWav(path, options.output.format, flushed);
        const auto chunk = ReadDataChunk(path);
        // Unless the recorder lost pieces, the file is the input without a gap.
        if (pcm && chunk && recorder_->LostPieces() == 0) {
            EXPECT_TRUE(IsCounterStream(chunk->bytes, 0));
        }
    }

    // ---- the next recording on the same engine, with the fault gone
    ClearFaults();
    boxes_.Clear();
    const std::string again = dir_.File("rec/again.wav");
    std::filesystem::create_directories(dir_.File("rec"));
    BeginRecording(again);
    ASSERT_TRUE(DriveBuffers(2)) << "the next recording did not get going";
    BeginStop();
    ASSERT_TRUE(DriveUntilStopped());
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Count(WM_ENGINE_ERROR), 0u);
    ExpectWorkersIdle();
    EXPECT_EQ(OpenDevices(), 0);
    ExpectConsistentWav(again, options.output.format, {});
    if (pcm) {
        const auto chunk = ReadDataChunk(again);
        ASSERT_TRUE(chunk);
        EXPECT_GE(chunk->bytes.size(), 2u * ring_.bufferSize);
        if (recorder_->LostPieces() == 0) {
            EXPECT_TRUE(IsCounterStream(chunk->bytes, 0));
        }
    }

    // ---- nothing left behind
    WithinDeadline("ending the engine", test::kWaitDeadline, [this] {
        recorder_->Stop();
        converter_->Stop();
        recorder_.reset();
        converter_.reset();
    });
    EXPECT_EQ(boxes_.Count(), 0u) << "a box while the engine ended";
    // A joined thread leaves the task list a moment after the join returns.
    EXPECT_TRUE(test::WaitUntil([&] { return EntriesIn("/proc/self/task") <= threadsBefore; },
                                "the joined threads to leave the task list"));
    EXPECT_EQ(EntriesIn("/proc/self/task"), threadsBefore) << "threads left behind";
    EXPECT_EQ(EntriesIn("/proc/self/fd"), descriptorsBefore) << "descriptors left behind";
}

INSTANTIATE_TEST_SUITE_P(Engine, FaultTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tw::testing

// Records from the built-in test input through the engine (recording and conversion thread,
// driven by the same message sequences as the main window) into a file and reports what the
// recording cost.
//
//   tapewise-bench --format F --seconds N [--speed S|max] [--mode fast|quality]
//                  [--input tone|counter|FILE] [--out PATH] [--start-position BYTES]
//                  [--total-buff-time S] [--be-ready-time S] [--report-every S]
//                  [--priority 0|1|2]
//
// F: pcm8/RATE/CH, pcm16/RATE/CH, ima/RATE/CH, msadpcm/RATE/CH, gsm/8000/1, alaw/RATE/CH,
//    mulaw/RATE/CH, mp3/RATE/CH/KBITS, mp2/RATE/CH/KBITS
// --speed: the input paced S times faster than real time, or max (every queued buffer is
//    filled at once); default max.
// --input: a tone (default), the counter signal (every byte tells its stream offset: the
//    captured stream is then checked for missing or repeated bytes) or a raw 16-bit PCM or
//    WAV file, looped.
// --out: the file to write (default: a temporary file, removed at the end).
// --start-position: the device's byte position at the start (to reach the restart before
//    the 32-bit position wraps early).
// --total-buff-time, --be-ready-time: the ring as the settings make it (default 5 and 5:
//    TotalBuffTime + BeReadyTime + 2 buffers of one second).
// --priority: both workers' thread priority as the settings give it (0 normal, the default;
//    1 above normal; 2 highest).
// --report-every: a "progress" line every S seconds of wall time (memory, losses, restarts).
//
// Each device restart is reported on a "restart" line: how long the device was stopped, and
// how long until a buffer was queued at it again (the audio a real device loses).
// The last line of the output is one line of key=value pairs:
//   audio_s wall_s cpu_s cpu_ms_per_audio_s lost_pieces bytes_written peak_rss_kb
//   position_bytes (recorded, without the start position) restarts restart_max_ms worst_buffer_ms
//   vmrss_start_kb vmrss_end_kb counter_jumps counter_skipped_bytes (the last two with --input
//   counter only)
// A bad argument or an engine failure ends the program with a message and exit code 2 or 1.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CConvertThread.h"
#include "engine/CRecordThread.h"
#include "engine/EngineMessages.h"
#include "engine/QueueMessageSink.h"
#include "formats/COutputFormat.h"
#include "formats/WaveFormat.h"
#include "platform/codec/CodecManager.h"
#include "platform/prompt/MessageBoxes.h"
#include "platform/wavein/TestWaveIn.h"
#include "platform/wavein/WaveInFactory.h"
#include "tools/tapewise-bench/CounterStreamCheck.h"
#include "tools/tapewise-bench/LoggingWaveInService.h"
#include "tools/tapewise-bench/RestartLog.h"

namespace {

using namespace tw;

constexpr std::uint32_t kAnswerMs = 60000;  // a worker that does not answer within a minute

// The engine's failure boxes, on the terminal.
class TerminalMessageBoxes final : public MessageBoxes {
public:
    MsgAnswer Ask(const std::string& caption, const std::string& text, MsgIcon,
                  MsgButtons) override {
        Print(caption, text);
        return MsgAnswer::Ok;
    }
    void Alert(const std::string& caption, const std::string& text, MsgIcon) override {
        Print(caption, text);
    }
    void ShowLongText(const std::string& caption, const std::string& text, MsgIcon) override {
        Print(caption, text);
    }

private:
    static void Print(const std::string& caption, const std::string& text) {
        std::string flat = text;
        for (char& c : flat) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        std::fprintf(stderr, "tapewise-bench: %s: %s\n", caption.c_str(), flat.c_str());
    }
};

struct Options {
    std::string format;
    double seconds = 0;
    std::optional<std::uint32_t> speed;  // nothing: max
    bool fast = false;
    std::string input = "tone";
    std::string out;
    std::uint32_t startPosition = 0;
    std::uint32_t totalBuffTime = 5;
    std::uint32_t beReadyTime = 5;
    double reportEverySeconds = 0;  // 0: no progress lines
    int priority = 0;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(
        stderr,
        "tapewise-bench: %s\n"
        "usage: tapewise-bench --format F --seconds N [--speed S|max] "
        "[--mode fast|quality] [--input tone|counter|device|FILE] [--out PATH]\n"
        "       [--start-position BYTES] [--total-buff-time S] [--be-ready-time S] "
        "[--report-every S] [--priority 0|1|2]\n"
        "  F: pcm8/RATE/CH pcm16/RATE/CH ima/RATE/CH msadpcm/RATE/CH gsm/8000/1 "
        "alaw/RATE/CH mulaw/RATE/CH mp3/RATE/CH/KBITS mp2/RATE/CH/KBITS\n"
        "  --input device: the program's own input (the sound server's default source, or\n"
        "  ALSA's default), in real time\n",
        problem.c_str());
    std::exit(2);
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    bool haveSeconds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) Usage("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--format") {
            options.format = value;
        } else if (name == "--seconds") {
            const auto seconds = ParseNumber<double>(value);
            if (!seconds || !(*seconds > 0) || *seconds > 1e6) Usage("bad --seconds: " + value);
            options.seconds = *seconds;
            haveSeconds = true;
        } else if (name == "--speed") {
            if (value == "max") {
                options.speed.reset();
            } else {
                const auto speed = ParseNumber<std::uint32_t>(value);
                if (!speed || *speed < 1 || *speed > 100000)
                    Usage("bad --speed (1 ... 100000 or max): " + value);
                options.speed = *speed;
            }
        } else if (name == "--mode") {
            if (value != "fast" && value != "quality")
                Usage("bad --mode (fast or quality): " + value);
            options.fast = value == "fast";
        } else if (name == "--input") {
            if (value.empty()) Usage("empty --input");
            options.input = value;
        } else if (name == "--out") {
            if (value.empty()) Usage("empty --out");
            options.out = value;
        } else if (name == "--start-position") {
            const auto bytes = ParseNumber<std::uint32_t>(value);
            if (!bytes) Usage("bad --start-position (0 ... 4294967295): " + value);
            options.startPosition = *bytes;
        } else if (name == "--total-buff-time" || name == "--be-ready-time") {
            const auto seconds = ParseNumber<std::uint32_t>(value);
            if (!seconds || *seconds < 1 || *seconds > 600) Usage("bad " + name + ": " + value);
            (name == "--total-buff-time" ? options.totalBuffTime : options.beReadyTime) = *seconds;
        } else if (name == "--priority") {
            if (value != "0" && value != "1" && value != "2") Usage("bad --priority: " + value);
            options.priority = value[0] - '0';
        } else if (name == "--report-every") {
            const auto seconds = ParseNumber<double>(value);
            if (!seconds || !(*seconds > 0)) Usage("bad --report-every: " + value);
            options.reportEverySeconds = *seconds;
        } else {
            Usage("unknown argument: " + name);
        }
    }
    if (options.format.empty()) Usage("--format is missing");
    if (!haveSeconds) Usage("--seconds is missing");
    return options;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The output format record a --format text names.
WAVEFORMATEX_EXT OutputFormatFor(const std::string& text) {
    const std::vector<std::string> parts = Split(text, '/');
    struct Family {
        const char* name;
        std::uint16_t tag;  // 0: PCM with the bits below
        std::uint16_t pcmBits;
        bool bitRate;
    };
    static constexpr Family kFamilies[] = {
        {"pcm8", 0, 8, false},       {"pcm16", 0, 16, false}, {"ima", 0x11, 0, false},
        {"msadpcm", 0x02, 0, false}, {"gsm", 0x31, 0, false}, {"alaw", 0x06, 0, false},
        {"mulaw", 0x07, 0, false},   {"mp3", 0x55, 0, true},  {"mp2", 0x50, 0, true},
    };
    const Family* family = nullptr;
    for (const Family& f : kFamilies) {
        if (parts[0] == f.name) family = &f;
    }
    if (!family) Usage("unknown format family in --format: " + text);
    if (parts.size() != (family->bitRate ? 4u : 3u)) Usage("bad --format: " + text);
    const auto rate = ParseNumber<std::uint32_t>(parts[1]);
    const auto channels = ParseNumber<std::uint16_t>(parts[2]);
    if (!rate || *rate == 0 || *rate > 384000) Usage("bad sample rate in --format: " + text);
    if (!channels || *channels < 1 || *channels > 2)
        Usage("bad channel count (1 or 2) in --format: " + text);
    std::uint32_t bytesPerSecond = 0;
    if (family->bitRate) {
        const auto kbits = ParseNumber<std::uint32_t>(parts[3]);
        if (!kbits || *kbits == 0 || *kbits > 10000) Usage("bad bit rate in --format: " + text);
        bytesPerSecond = *kbits * 125;
    }

    WAVEFORMATEX_EXT record{};
    if (family->tag == 0) {
        record.format = MakePcmFormat(*rate, *channels, family->pcmBits);
        return record;
    }
    // What the family offers, for the message: the bit rates at this rate and channel count,
    // or else the rates and channel counts.
    std::string sameShape, shapes;
    for (const codec::FormatRecord& format : codec::CodecManager::Instance().Formats(family->tag)) {
        const codec::FormatFields f = format.Fields();
        if (f.sampleRate == *rate && f.channels == *channels &&
            (bytesPerSecond == 0 || f.avgBytesPerSec == bytesPerSecond)) {
            std::memcpy(&record, format.bytes.data(), std::min(format.byteCount, sizeof record));
            return record;
        }
        if (f.sampleRate == *rate && f.channels == *channels) {
            sameShape += " " + std::to_string(f.avgBytesPerSec / 125);
        } else {
            const std::string shape =
                " " + std::to_string(f.sampleRate) + "/" + std::to_string(f.channels);
            if (shapes.find(shape + " ") == std::string::npos && !shapes.ends_with(shape))
                shapes += shape;
        }
    }
    if (sameShape.empty() && shapes.empty())
        Usage("the codecs offer no " + parts[0] + " format on this system");
    if (!sameShape.empty())
        Usage("no such " + parts[0] + " format: " + text + " (kbit/s offered there:" + sameShape +
              ")");
    Usage("no such " + parts[0] + " format: " + text + " (RATE/CH offered:" + shapes + ")");
}

std::string InputSpec(const Options& options) {
    const bool generated = options.input == "tone" || options.input == "counter";
    std::string spec = generated ? options.input : "file:" + options.input;
    if (!generated) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(options.input, error))
            Usage("--input is neither tone nor a readable file: " + options.input);
    }
    spec += options.speed ? ",speed=" + std::to_string(*options.speed) : ",speed=max";
    if (!wavein::TestInputSpec::Parse(spec)) Usage("the test input refuses: " + spec);
    return spec;
}

// The threads of this process.
std::vector<long> TaskIds() {
    std::vector<long> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (auto id = ParseNumber<long>(entry.path().filename().string())) ids.push_back(*id);
    }
    return ids;
}

// CPU seconds one thread of this process has run (scheduler statistics, in nanoseconds);
// negative when the system does not tell.
double ThreadCpuSeconds(long taskId) {
    const std::string path = "/proc/self/task/" + std::to_string(taskId) + "/schedstat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    unsigned long long ns = 0;
    const int n = std::fscanf(file, "%llu", &ns);
    std::fclose(file);
    return n == 1 ? static_cast<double>(ns) / 1e9 : -1;
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A "VmRSS:" or "VmHWM:" figure of this process in kB; -1 when the system does not tell.
long StatusKb(const char* key) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long kb = -1;
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLength) == 0) {
            kb = std::strtol(line + keyLength, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

// The engine as the main window runs it, reduced to one recording.
class Bench {
public:
    Bench(const Options& options, const WAVEFORMATEX_EXT& output, const std::string& path)
        : options_(options), path_(path) {
        std::shared_ptr<wavein::WaveInService> input;
        if (options.input == "device") {
            input = wavein::CreateWaveInService();
        } else {
            auto test = std::make_shared<wavein::TestWaveInService>(InputSpec(options));
            test->Control().SetStartPosition(options.startPosition);
            input = test;
        }
        auto service = std::make_shared<bench::LoggingWaveInService>(input, &restarts_);
        recorder_ = std::make_unique<CRecordThread>(
            &ring_, options.input == "counter" ? &counterCheck_ : nullptr, service);
        converter_ = std::make_unique<CConvertThread>(&ring_);
        recorder_->SetOwner(&sink_, &boxes_);
        converter_->SetOwner(&sink_, &boxes_);
        converter_->SetQuickMode(options.fast ? 1 : 0);
        // The formats as the main window's services derive them, handed to the converter.
        COutputFormat formats(nullptr, [this](ConvertErrorKind kind, unsigned operationId,
                                              long code, const std::string& text) {
            converter_->ReportConvertError(kind, operationId, static_cast<std::uint32_t>(code),
                                           text);
        });
        formats.OutputFormat() = output;
        if (formats.SuggestCaptureFormat(*recorder_->CaptureFormat()) != 0)
            Die("no capture format for the output format");
        converter_->SetFormats({*recorder_->CaptureFormat(), formats.OutputFormat()});
        // The ring as the program makes it: TotalBuffTime + BeReadyTime + 2 buffers of a second.
        headers_.assign(options.totalBuffTime + options.beReadyTime + 2, wavein::WAVEHDR{});
        ring_.headers = headers_.data();
        ring_.bufferSize = recorder_->CaptureFormat()->nAvgBytesPerSec;
        ring_.bufferCount = static_cast<std::uint32_t>(headers_.size());
        ring_.holdCount = options.beReadyTime + 1;
        ring_.device = 0;
        if (recorder_->Start() != 0) Die("the recording thread did not start");
        // The conversion thread is the one its Start adds: its own CPU time is what the
        // conversion costs, apart from the input generator and the recorder.
        const std::vector<long> before = TaskIds();
        if (converter_->Start() != 0) Die("the conversion thread did not start");
        for (long id : TaskIds()) {
            if (std::find(before.begin(), before.end(), id) == before.end()) converterTask_ = id;
        }
        recorder_->SetPriority(options.priority);
        converter_->SetPriority(options.priority);
        recorder_->SetupHeaders();
    }
    ~Bench() {
        recorder_->Stop();
        converter_->Stop();
    }

    int Run() {
        // The recorder's position starts at the device's start position.
        const std::uint64_t target =
            options_.startPosition +
            static_cast<std::uint64_t>(
                std::llround(options_.seconds * recorder_->CaptureFormat()->nAvgBytesPerSec));
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        const double converterStart = converterTask_ ? ThreadCpuSeconds(converterTask_) : -1;
        const long rssStartKb = StatusKb("VmRSS:");
        std::printf("start vmrss_kb=%ld vmhwm_kb=%ld buffers=%u\n", rssStartKb, StatusKb("VmHWM:"),
                    ring_.bufferCount);
        std::fflush(stdout);
        auto nextReport =
            wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(options_.reportEverySeconds));

        converter_->SetFileName(path_);
        converter_->RequestStart();
        if (!Await(WM_WORKER_STARTED, kConvertWorkerId)) return Stopped(1);
        recorder_->RequestStart();
        if (!Await(WM_WORKER_STARTED, kRecordWorkerId)) return Stopped(1);
        while (recorder_->Position() < target) {
            const auto m = sink_.Take(kAnswerMs);
            if (!m) return Fail("the recorder reported nothing for a minute");
            if (!Handle(*m)) return Stopped(1);
            if (options_.reportEverySeconds > 0 && std::chrono::steady_clock::now() >= nextReport) {
                nextReport += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(options_.reportEverySeconds));
                Progress(wallStart);
            }
        }
        recorder_->RequestStop();
        if (!Await(WM_WORKER_STOPPED, kRecordWorkerId)) return Stopped(1);
        converter_->RequestStop();
        if (!Await(WM_WORKER_STOPPED, kConvertWorkerId)) return Stopped(1);
        if (failed_) return 1;

        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = CpuSeconds() - cpuStart;
        const double audio =
            static_cast<double>(RecordedBytes()) / recorder_->CaptureFormat()->nAvgBytesPerSec;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double converterEnd = converterTask_ ? ThreadCpuSeconds(converterTask_) : -1;
        if (converterStart >= 0 && converterEnd >= 0 && audio > 0) {
            std::printf("conversion thread: %.3f CPU s, %.3f ms per audio second\n",
                        converterEnd - converterStart,
                        (converterEnd - converterStart) * 1000.0 / audio);
        }
        std::printf(
            "conversion thread: %.3f s by its own per-buffer times in %lu reports "
            "(%.3f ms per audio second)\n",
            convertMs_ / 1000.0, buffers_, audio > 0 ? convertMs_ / audio : 0.0);
        const std::vector<bench::RestartRecord> restarts = restarts_.Restarts();
        double restartMaxMs = 0;
        for (std::size_t i = 0; i < restarts.size(); ++i) {
            const bench::RestartRecord& r = restarts[i];
            std::printf("restart %zu: wall_s=%.3f stop_to_start_ms=%.3f stop_to_queue_ms=%.3f\n",
                        i + 1, r.atWallSeconds, r.stopToStartMs, r.stopToQueueMs);
            restartMaxMs = std::max(restartMaxMs, r.stopToQueueMs);
        }
        if (options_.input == "counter") {
            std::printf("counter stream: %llu bytes checked, first jump at offset %llu\n",
                        static_cast<unsigned long long>(counterCheck_.BytesChecked()),
                        static_cast<unsigned long long>(counterCheck_.FirstJumpAt()));
        }
        std::printf(
            "audio_s=%.3f wall_s=%.3f cpu_s=%.3f cpu_ms_per_audio_s=%.3f lost_pieces=%d "
            "bytes_written=%llu peak_rss_kb=%ld position_bytes=%llu restarts=%zu "
            "restart_max_ms=%.3f worst_buffer_ms=%ld vmrss_start_kb=%ld vmrss_end_kb=%ld",
            audio, wall, cpu, audio > 0 ? cpu * 1000.0 / audio : 0.0, recorder_->LostPieces(),
            static_cast<unsigned long long>(converter_->TotalBytes()), usage.ru_maxrss,
            static_cast<unsigned long long>(RecordedBytes()), restarts.size(), restartMaxMs,
            worstBufferMs_, rssStartKb, StatusKb("VmRSS:"));
        if (options_.input == "counter") {
            std::printf(" counter_jumps=%llu counter_skipped_bytes=%llu",
                        static_cast<unsigned long long>(counterCheck_.Discontinuities()),
                        static_cast<unsigned long long>(counterCheck_.BytesSkipped()));
        }
        std::printf("\n");
        return 0;
    }

private:
    // False when the engine reported a failure.
    bool Handle(const PostedMessage& m) {
        if (m.message == WM_ENGINE_ERROR) {
            failed_ = true;
            return false;
        }
        if (m.message == WM_CONV_PROGRESS && m.lParam >= 0) {
            convertMs_ += static_cast<double>(m.lParam);
            worstBufferMs_ = std::max<long>(worstBufferMs_, static_cast<long>(m.lParam));
            ++buffers_;
        }
        return true;
    }
    // Bytes recorded in this recording: the position less the device's start position.
    std::uint64_t RecordedBytes() const {
        const std::uint64_t position = recorder_->Position();
        return position > options_.startPosition ? position - options_.startPosition : 0;
    }
    void Progress(std::chrono::steady_clock::time_point wallStart) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf(
            "progress wall_s=%.1f audio_s=%.1f lost_pieces=%d restarts=%zu worst_buffer_ms=%ld "
            "vmrss_kb=%ld vmhwm_kb=%ld\n",
            wall,
            static_cast<double>(RecordedBytes()) / recorder_->CaptureFormat()->nAvgBytesPerSec,
            recorder_->LostPieces(), restarts_.Restarts().size(), worstBufferMs_,
            StatusKb("VmRSS:"), StatusKb("VmHWM:"));
        std::fflush(stdout);
    }
    bool Await(std::uint32_t message, std::intptr_t workerId) {
        for (;;) {
            const auto m = sink_.Take(kAnswerMs);
            if (!m) {
                Fail(std::string(EngineMessageName(message)) + " did not come within a minute");
                return false;
            }
            if (m->message == message && m->wParam == workerId) return true;
            if (!Handle(*m)) return false;
        }
    }
    // After a failure: the main window's stop sequence, then exit code `code`.
    int Stopped(int code) {
        std::fprintf(stderr, "tapewise-bench: the recording failed\n");
        recorder_->RequestStop();
        WaitQuietly(WM_WORKER_STOPPED, kRecordWorkerId);
        converter_->RequestStop();
        WaitQuietly(WM_WORKER_STOPPED, kConvertWorkerId);
        return code;
    }
    void WaitQuietly(std::uint32_t message, std::intptr_t workerId) {
        sink_.WaitFor(message, kAnswerMs, workerId);
    }
    [[noreturn]] static void Die(const std::string& problem) {
        std::fprintf(stderr, "tapewise-bench: %s\n", problem.c_str());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    int Fail(const std::string& problem) {
        std::fprintf(stderr, "tapewise-bench: %s\n", problem.c_str());
        failed_ = true;
        return 1;
    }

    const Options options_;
    const std::string path_;
    bench::RestartLog restarts_;  // before the recorder, which uses it until it is destroyed
    bench::CounterStreamCheck counterCheck_;
    CBufferRing ring_;
    std::vector<wavein::WAVEHDR> headers_;
    QueueMessageSink sink_;
    TerminalMessageBoxes boxes_;
    std::unique_ptr<CRecordThread> recorder_;
    std::unique_ptr<CConvertThread> converter_;
    bool failed_ = false;
    long converterTask_ = 0;
    double convertMs_ = 0;
    unsigned long buffers_ = 0;
    long worstBufferMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    const WAVEFORMATEX_EXT output = OutputFormatFor(options.format);

    std::string path = options.out;
    std::string tempDir;
    if (path.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapewise-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "tapewise-bench: cannot make a temporary folder: %s\n",
                         std::strerror(errno));
            return 1;
        }
        tempDir = pattern;
        path = tempDir + "/bench.wav";
    }
    int code = 0;
    {
        Bench bench(options, output, path);
        code = bench.Run();
    }
    if (!tempDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir, ignored);
    }
    return code;
}

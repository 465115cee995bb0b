/*
 * Runs the recorder and the converter in a test on one shared ring and lets the test steer them
 * through their posted messages. Make wires both workers to the ring, the sink and the format
 * services. The start and stop sequences then send requests and pump the sink's queue into log_
 * until the matching answer arrives. The gate in the sink can stall the converter from the test's
 * thread, and the file readers check what was left on disk.
 */
#include "tests/engine/ConvertTestSupport.h"

#include <chrono>
#include <cstring>

#include "platform/codec/CodecManager.h"
#include "platform/wavein/TestInputSpec.h"
#include "tests/support/Wait.h"

namespace tw::testing {

void GatedSink::Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == WM_CONV_PROGRESS) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (closed_) {
            // Held until the next OpenGate, even when the gate is closed again at once.
            const std::uint64_t generation = openings_;
            // Set under the mutex and before the wait releases it, so a test that sees held_ knows
            // the converter is stopped inside this call.
            held_ = true;
            changed_.notify_all();
            // Compares a count instead of testing closed_: if openings_ was 3 on entry, OpenGate
            // makes it 4, and a CloseGate before this thread wakes leaves it 4, so the post still
            // gets through.
            changed_.wait(lock, [&] { return openings_ != generation; });
        }
    }
    // Runs after the lock's scope has ended, so a held message reaches the queue once the gate has
    // opened, and other messages never touch the mutex.
    queue.Post(message, wParam, lParam);
}

void GatedSink::CloseGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
}

void GatedSink::OpenGate() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
    // Cleared here and not by the waking converter; otherwise a WaitUntilHeld after a quick reopen
    // and close could be satisfied by the old hold.
    held_ = false;
    ++openings_;
    changed_.notify_all();
}

bool GatedSink::WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return test::WaitUntil(
        lock, changed_, [this] { return held_; }, "the converter to be held at the gate");
}

// Returns the first match. On failure the test goes on with an all-zero record, which callers
// recognise by wFormatTag being 0.
WAVEFORMATEX_EXT FindOutputFormat(std::uint16_t tag, std::uint32_t sampleRate,
                                  std::uint16_t channels, std::uint32_t avgBytesPerSec) {
    for (const codec::FormatRecord& format : codec::CodecManager::Instance().Formats(tag)) {
        const codec::FormatFields f = format.Fields();
        if (f.sampleRate != sampleRate || f.channels != channels) continue;
        if (avgBytesPerSec != 0 && f.avgBytesPerSec != avgBytesPerSec) continue;
        WAVEFORMATEX_EXT record{};
        // Bounded by both sizes: a shorter record leaves the zeros set above in the tail, a longer
        // one is cut.
        std::memcpy(&record, format.bytes.data(), std::min(format.byteCount, sizeof record));
        return record;
    }
    ADD_FAILURE() << "no format of tag " << tag << " at " << sampleRate << " Hz, " << channels
                  << " channels, " << avgBytesPerSec << " bytes/s";
    return {};
}

std::optional<DataChunk> ReadDataChunk(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadAll(path);
    if (bytes.size() < 12 || test::TagAt(bytes, 0) != "RIFF" || test::TagAt(bytes, 8) != "WAVE")
        return std::nullopt;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string tag = test::TagAt(bytes, at);
        const std::uint32_t size = test::U32At(bytes, at + 4);
        if (tag == "data") {
            DataChunk chunk;
            chunk.offset = at + 8;
            chunk.declaredSize = size;
            // Clamped to the file: with data at offset 44, a declared size of 1000 and 544 bytes
            // on disk, end is 544 and 500 bytes are kept. Tests compare the two sizes to see
            // whether the header matches the disk.
            const std::size_t end =
                std::min<std::size_t>(bytes.size(), chunk.offset + static_cast<std::size_t>(size));
            chunk.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(chunk.offset),
                               bytes.begin() + static_cast<std::ptrdiff_t>(end));
            // The writer puts the list straight behind odd-sized data, without a pad byte;
            // accept either.
            auto isList = [&](std::size_t next) {
                return next + 12 <= bytes.size() && test::TagAt(bytes, next) == "LIST" &&
                       test::TagAt(bytes, next + 8) == "INFO";
            };
            const std::size_t next = chunk.offset + size;
            // For a data size of 5 the list may start 5 or 6 bytes after the data's offset; for an
            // even size just the first place is tried.
            chunk.hasInfoList = isList(next) || ((size & 1u) && isList(next + 1));
            return chunk;
        }
        // Chunks are aligned to two bytes: a size of 5 advances by 8 + 5 + 1 = 14, a size of 16 by
        // 24.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return std::nullopt;
}

// An empty vector passes, so callers that expect data check the size as well.
bool IsCounterStream(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != wavein::CounterByte(offset + i)) {
            ADD_FAILURE() << "byte " << i << " of " << bytes.size()
                          << " is not the counter stream from offset " << offset;
            return false;
        }
    }
    return true;
}

void ConvertFixture::HandFormats() {
    converter_->SetFormats({*recorder_->CaptureFormat(), formats_->OutputFormat()});
}

void ConvertFixture::Make(const RigOptions& options) {
    service_ = std::make_shared<wavein::TestWaveInService>(options.input);
    recorder_ = std::make_unique<CRecordThread>(&ring_, nullptr, service_);
    converter_ = std::make_unique<CConvertThread>(&ring_);
    recorder_->SetOwner(&sink_, &boxes_);
    converter_->SetOwner(&sink_, &boxes_);

    // Both this callback and the queries below look up converter_ when called. formats_ is
    // declared after converter_ and is therefore destroyed before it.
    formats_ = std::make_unique<COutputFormat>(nullptr, [this](ConvertErrorKind kind,
                                                               unsigned operationId, long code,
                                                               const std::string& text) {
        converter_->ReportConvertError(kind, operationId, static_cast<std::uint32_t>(code), text);
    });
    formats_->SetConverterQueries({[this] { return converter_->HasThread(); },
                                   [this] { return converter_->RecordingDriverId(); }});
    formats_->OutputFormat() = options.output;
    // Needs the output format set above, since the capture format is derived from it; the buffer
    // size below in turn needs the capture format.
    ASSERT_EQ(formats_->SuggestCaptureFormat(*recorder_->CaptureFormat()), 0);
    formats_->ChooserSetup(*recorder_->CaptureFormat());
    HandFormats();
    converter_->SetQuickMode(options.quickMode);

    // The ring keeps a raw pointer into this vector, so it must not be resized while the workers
    // use the ring.
    headers_.assign(options.bufferCount, wavein::WAVEHDR{});
    ring_.headers = headers_.data();
    // One second of audio per buffer: 8000 Hz 16-bit stereo gives 8000 * 4 = 32000 bytes.
    ring_.bufferSize = Capture().nAvgBytesPerSec;
    ring_.bufferCount = options.bufferCount;
    ring_.holdCount = options.holdCount;
    ring_.splitSizeBytes = options.splitSize;
    ring_.fileType = options.fileType;
    ring_.closePeriodBuffers = options.closePeriod;
    ring_.device = 0;
    // The ring is filled in before either worker starts. A failed ASSERT leaves just this
    // function, not the calling test.
    ASSERT_EQ(recorder_->Start(), 0);
    ASSERT_EQ(converter_->Start(), 0);
    recorder_->SetupHeaders();
}

void ConvertFixture::TearDown() {
    // Comes first because a converter still held in Post could not end. The null checks cover
    // tests that never call Make.
    sink_.OpenGate();
    if (recorder_) recorder_->Stop();
    if (converter_) converter_->Stop();
}

// Looks at newly taken messages, not at those already in log_, so an answer consumed by an earlier
// pump cannot satisfy a later one. Messages behind the match stay queued.
bool ConvertFixture::PumpUntil(const std::function<bool(const PostedMessage&)>& done,
                               std::string_view what, std::chrono::milliseconds deadline) {
    // One check takes what arrives within a moment, so that the deadline is looked at also
    // while messages keep coming that `done` does not want.
    return test::WaitUntil(
        [&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (std::chrono::steady_clock::now() < until) {
                const auto message = sink_.queue.Take(100);
                if (!message) return false;
                // Logged before the check, so Count includes the matching message too.
                log_.push_back(*message);
                if (done(*message)) return true;
            }
            return false;
        },
        what, deadline);
}

void ConvertFixture::StartRecording() {
    converter_->SetFileName(FilePath());
    converter_->RequestStart();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STARTED && m.wParam == kConvertWorkerId;
        },
        "the converter to start"))
        << "the converter did not start";
    recorder_->RequestStart();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STARTED && m.wParam == kRecordWorkerId;
        },
        "the recorder to start"))
        << "the recorder did not start";
}

void ConvertFixture::StopRecording() {
    recorder_->RequestStop();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kRecordWorkerId;
        },
        "the recorder to stop"))
        << "the recorder did not stop";
    // Asked for after the recorder's answer, so that the recorder's last buffer is handed over
    // before the converter drains and closes the file.
    converter_->RequestStop();
    ASSERT_TRUE(PumpUntil(
        [](const PostedMessage& m) {
            return m.message == WM_WORKER_STOPPED && m.wParam == kConvertWorkerId;
        },
        "the converter to stop"))
        << "the converter did not stop";
}

bool ConvertFixture::RecordUntil(std::uint64_t byteCount) {
    // The report for this position may already have been taken, and waiting for another could time
    // out. The recorder keeps running, so the position may be past byteCount on return.
    if (recorder_->Position() >= byteCount) return true;
    return PumpUntil(
        [&](const PostedMessage& m) {
            return m.message == WM_REC_POSITION && recorder_->Position() >= byteCount;
        },
        "the recorder to reach the position");
}

// Counts what has been pumped into log_; messages still in the queue are not included.
std::size_t ConvertFixture::Count(std::uint32_t message) const {
    std::size_t n = 0;
    for (const PostedMessage& m : log_) n += m.message == message;
    return n;
}

std::size_t ConvertFixture::Count(std::uint32_t message, std::intptr_t wParam) const {
    std::size_t n = 0;
    for (const PostedMessage& m : log_) n += m.message == message && m.wParam == wParam;
    return n;
}

}  // namespace tw::testing

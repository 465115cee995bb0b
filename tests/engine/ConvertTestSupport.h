#pragma once
// Both workers on the built-in test input, driven through the message sequences the main
// window uses (start: converter, then on its WM_WORKER_STARTED the recorder; stop: recorder,
// then on its WM_WORKER_STOPPED the converter), with a queue sink and scripted boxes. Every
// message taken is kept in log_ so a test can count what was posted.
//
// The sink can hold the conversion thread: with the gate closed, the converter's next
// WM_CONV_PROGRESS post blocks until the gate opens, which is a converter that has fallen
// behind without any hook in the engine.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/output/OutputTestSupport.h"
#include "tests/support/Wait.h"

namespace tw::testing {

// The deadline of the engine's own waits (the message boxes), which take milliseconds:
// scaled like every test deadline.
inline const std::uint32_t kConvertWaitMs = static_cast<std::uint32_t>(test::ScaledMs(30000));

class GatedSink final : public MessageSink {
public:
    void Post(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) override;
    // Closing: the converter's next WM_CONV_PROGRESS post waits (the converter stalls there).
    void CloseGate();
    // Lets the held post go on (the next one is held again when the gate is closed again).
    void OpenGate();
    // Waits until the converter is held at the gate (after the last OpenGate).
    bool WaitUntilHeld();

    QueueMessageSink queue;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
    std::uint64_t openings_ = 0;
};

// The output format of a codec-manager format: tag, rate, channels and (0 = any) bytes per
// second. Fails the test when there is none.
WAVEFORMATEX_EXT FindOutputFormat(std::uint16_t tag, std::uint32_t sampleRate,
                                  std::uint16_t channels, std::uint32_t avgBytesPerSec = 0);

// The data chunk of a WAV file: offset and size as the header states them, and the bytes
// that follow on disk (to the end of the file or the next chunk). Nothing when there is none.
struct DataChunk {
    std::size_t offset = 0;
    std::uint32_t declaredSize = 0;
    std::vector<std::uint8_t> bytes;  // the data actually on disk
    bool hasInfoList = false;         // a LIST chunk follows the data
};
std::optional<DataChunk> ReadDataChunk(const std::string& path);

// True when bytes are the counter stream from stream offset `offset` (see TestInputSpec);
// reports the first byte out of place.
bool IsCounterStream(const std::vector<std::uint8_t>& bytes, std::uint64_t offset);

struct RigOptions {
    std::string input = "tone,speed=20";
    WAVEFORMATEX_EXT output = PcmOutput(8000, 2, 16);
    std::uint32_t bufferCount = 8;
    std::int32_t holdCount = 2;
    std::uint64_t splitSize = 0;
    std::int32_t fileType = 0;
    std::int32_t closePeriod = 0;
    int quickMode = 0;

    static WAVEFORMATEX_EXT PcmOutput(std::uint32_t rate, std::uint16_t channels,
                                      std::uint16_t bits) {
        WAVEFORMATEX_EXT record{};
        record.format = MakePcmFormat(rate, channels, bits);
        return record;
    }
};

class ConvertFixture : public ::testing::Test {
protected:
    void TearDown() override;

    // Builds the engine (both workers started) for these options; the format services
    // derive the capture format and the converter is handed both formats, as the main window
    // does.
    void Make(const RigOptions& options);
    // Hands the converter the recorder's capture format and the services' output format.
    void HandFormats();

    // The start sequence; fails the test when a worker does not answer.
    void StartRecording();
    // The stop sequence.
    void StopRecording();
    // Takes messages (kept in log_) until `done` holds for one; false (and a failure naming
    // `what`) after the deadline.
    bool PumpUntil(const std::function<bool(const PostedMessage&)>& done, std::string_view what,
                   std::chrono::milliseconds deadline = test::kWaitDeadline);
    // Takes messages until the recorder's position reached `byteCount`.
    bool RecordUntil(std::uint64_t byteCount);
    std::size_t Count(std::uint32_t message) const;
    std::size_t Count(std::uint32_t message, std::intptr_t wParam) const;

    const WAVEFORMATEX& Capture() const { return *recorder_->CaptureFormat(); }
    std::string FilePath() const { return filePath_.empty() ? dir_.File("take.wav") : filePath_; }

    test::TempDir dir_;
    std::string filePath_;  // empty: take.wav in dir_
    CBufferRing ring_;
    std::vector<wavein::WAVEHDR> headers_;
    GatedSink sink_;
    ScriptedMessageBoxes boxes_;
    std::shared_ptr<wavein::TestWaveInService> service_;  // its Control() schedules failures
    std::unique_ptr<CRecordThread> recorder_;
    std::unique_ptr<CConvertThread> converter_;
    // The main window's part: the output format and its services, reporting through the
    // converter.
    std::unique_ptr<COutputFormat> formats_;
    std::vector<PostedMessage> log_;
};

}  // namespace tw::testing

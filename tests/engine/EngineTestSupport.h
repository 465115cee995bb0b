#pragma once
// A stand-in for the conversion thread (takes filled buffers in ring order, keeps their
// bytes, gives them back or holds them) and a fixture that runs a recording thread on the
// built-in test input with a queue sink and scripted message boxes.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CRecordThread.h"
#include "engine/EngineMessages.h"
#include "engine/QueueMessageSink.h"
#include "formats/WaveFormat.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "platform/sync/Event.h"
#include "platform/sync/Priority.h"
#include "platform/sync/Thread.h"
#include "platform/wavein/TestWaveIn.h"
#include "tests/support/Wait.h"

namespace tw::testing {

// The deadline of the engine's own waits (the message queue, the message boxes), which take
// milliseconds: scaled like every test deadline.
inline const std::uint32_t kWaitMs = static_cast<std::uint32_t>(test::ScaledMs(20000));

class Consumer {
public:
    explicit Consumer(CBufferRing& ring) : ring_(ring) {}
    ~Consumer() { End(); }

    void Begin() {
        thread_.Create([this] { Loop(); });
    }
    void End() {
        quit_.Set();
        thread_.Join();
    }
    void SetReleasing(bool releasing) {
        std::lock_guard<std::mutex> lock(mutex_);
        releasing_ = releasing;
        if (releasing) {
            for (; held_ > 0; --held_) ring_.freeSlots->Release(1);
        }
    }
    // Gives back at most `count` more buffers, then holds every further one, so that an input
    // that fills buffers as fast as they come back cannot run past a finite source however
    // late the test stops it.
    void ReleaseOnly(std::size_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        releaseBudget_ = count;
    }
    // A new recording begins at ring index 0, as the conversion thread's start does.
    void Rewind() {
        std::lock_guard<std::mutex> lock(mutex_);
        index_ = 0;
    }
    // Waits until `predicate` (called under the consumer's lock) holds.
    bool WaitUntil(const std::function<bool()>& predicate, std::string_view what) {
        std::unique_lock<std::mutex> lock(mutex_);
        return test::WaitUntil(lock, changed_, predicate, what);
    }
    std::size_t Taken() const {
        std::lock_guard<std::mutex> l(mutex_);
        return taken_;
    }
    std::vector<std::uint8_t> Bytes() const {
        std::lock_guard<std::mutex> l(mutex_);
        return bytes_;
    }
    std::size_t TakenLocked() const { return taken_; }
    std::size_t ByteCountLocked() const { return bytes_.size(); }

private:
    void Loop() {
        sync::Semaphore* filled = ring_.filledSlots.get();
        for (;;) {
            const int r = sync::WaitForAny({filled, &quit_});
            if (r != 0) return;
            std::lock_guard<std::mutex> lock(mutex_);
            const wavein::WAVEHDR& header = ring_.headers[index_];
            bytes_.insert(bytes_.end(), header.lpData, header.lpData + header.dwBytesRecorded);
            index_ = (index_ + 1) % ring_.bufferCount;
            ++taken_;
            if (releasing_ && releaseBudget_ > 0) {
                ring_.freeSlots->Release(1);
                if (releaseBudget_ != kUnlimited) --releaseBudget_;
            } else {
                ++held_;
            }
            changed_.notify_all();
        }
    }

    CBufferRing& ring_;
    sync::Event quit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t index_ = 0;
    std::size_t taken_ = 0;
    std::size_t held_ = 0;
    bool releasing_ = true;
    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
    std::size_t releaseBudget_ = kUnlimited;
    sync::Thread thread_;
};

class CountingScope final : public OscilloscopeSink {
public:
    void Draw(const std::uint8_t*, std::uint32_t) override { draws.fetch_add(1); }
    std::atomic<int> draws{0};
};

// The nice value of the device's capture thread ("tw-capture"), or nullopt while there is none.
inline std::optional<int> CaptureThreadNice() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "tw-capture") return sync::ThreadNice(std::stoi(task.path().filename()));
    }
    return std::nullopt;
}

class RecorderFixture : public ::testing::Test {
protected:
    // 8 kHz 8-bit mono: 8000-byte buffers of one second.
    void Make(std::shared_ptr<wavein::WaveInService> service, std::uint32_t bufferCount = 6,
              WAVEFORMATEX format = MakePcmFormat(8000, 1, 8)) {
        service_ = std::move(service);
        headers_.assign(bufferCount, wavein::WAVEHDR{});
        ring_.headers = headers_.data();
        ring_.bufferSize = format.nAvgBytesPerSec;
        ring_.bufferCount = bufferCount;
        ring_.holdCount = 2;
        ring_.device = 0;
        recorder_ = std::make_unique<CRecordThread>(&ring_, &scope_, service_);
        *recorder_->CaptureFormat() = format;
        recorder_->SetOwner(&sink_, &boxes_);
        ASSERT_EQ(recorder_->Start(), 0);
        recorder_->SetupHeaders();
        consumer_ = std::make_unique<Consumer>(ring_);
        consumer_->Begin();
    }
    void MakeTestInput(const std::string& spec, std::uint32_t bufferCount = 6) {
        auto service = std::make_shared<wavein::TestWaveInService>(spec);
        control_ = &service->Control();
        Make(service, bufferCount);
    }
    void TearDown() override {
        if (control_) control_->Clear();
        if (consumer_) consumer_->End();  // before the semaphores it waits on go
        if (recorder_) recorder_->Stop();
        recorder_.reset();
    }

    void StartRecording() {
        recorder_->RequestStart();
        ASSERT_TRUE(sink_.WaitFor(WM_WORKER_STARTED, kWaitMs, kRecordWorkerId));
    }
    // The stop sequence's first half; returns the messages posted before the completion.
    std::vector<PostedMessage> StopRecording() {
        std::vector<PostedMessage> skipped;
        recorder_->RequestStop();
        EXPECT_TRUE(sink_.WaitFor(WM_WORKER_STOPPED, kWaitMs, kRecordWorkerId, &skipped));
        return skipped;
    }
    // As the conversion thread does between two recordings: waits until the consumer has
    // taken every buffer handed on (each hand-on draws once), then starts it at index 0 again.
    bool RewindConsumerAfterTheStop() {
        const bool allTaken = consumer_->WaitUntil(
            [&] {
                return consumer_->TakenLocked() == static_cast<std::size_t>(scope_.draws.load());
            },
            "every buffer handed on taken");
        consumer_->Rewind();
        return allTaken;
    }
    // Waits for the next position report and returns the position then.
    std::uint64_t NextPosition() {
        EXPECT_TRUE(sink_.WaitFor(WM_REC_POSITION, kWaitMs));
        return recorder_->Position();
    }
    // Buffers the device accepted so far.
    std::size_t Queued() const {
        return control_->Calls(wavein::WaveInCall::AddBuffer) -
               control_->Failures(wavein::WaveInCall::AddBuffer);
    }
    // A recording in progress, with a device that has a capture thread: each priority change
    // of the recording thread reaches the capture thread within a few buffers. Stops the
    // recording; false when this process may not raise a thread's priority (nothing checked).
    bool CaptureThreadFollowsThePriority() {
        EXPECT_TRUE(CaptureThreadNice().has_value()) << "no capture thread";
        for (const int priority : {2, 1, 0}) {
            SCOPED_TRACE("priority " + std::to_string(priority));
            EXPECT_EQ(recorder_->SetPriority(priority), 0);
            const int wanted = sync::ThreadNice(recorder_->ThreadId());
            if (priority == 2 && wanted == 0) {
                StopRecording();
                return false;
            }
            const std::size_t taken = consumer_->Bytes().size();
            EXPECT_TRUE(consumer_->WaitUntil(
                [&] {
                    return consumer_->ByteCountLocked() >= taken + 3 * ring_.bufferSize &&
                           CaptureThreadNice() == std::optional<int>(wanted);
                },
                "3 more buffers at the wanted capture priority"))
                << "capture thread at " << CaptureThreadNice().value_or(99) << ", wanted "
                << wanted;
        }
        StopRecording();
        return true;
    }
    static bool IsCounterStream(const std::vector<std::uint8_t>& bytes, std::uint64_t offset = 0) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != wavein::CounterByte(offset + i)) {
                ADD_FAILURE() << "byte " << i << " of the stream is out of place";
                return false;
            }
        }
        return true;
    }
    static std::size_t Count(const std::vector<PostedMessage>& messages, std::uint32_t message) {
        std::size_t n = 0;
        for (const auto& m : messages) n += m.message == message;
        return n;
    }

    CBufferRing ring_;
    std::vector<wavein::WAVEHDR> headers_;
    QueueMessageSink sink_;
    ScriptedMessageBoxes boxes_;
    CountingScope scope_;
    std::shared_ptr<wavein::WaveInService> service_;
    wavein::TestInputControl* control_ = nullptr;
    std::unique_ptr<CRecordThread> recorder_;
    std::unique_ptr<Consumer> consumer_;
};

}  // namespace tw::testing

// The built-in test input: its description, its signals, its pacing and its scheduled faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/wavein/LoopedFileSource.h"
#include "platform/wavein/TestWaveIn.h"
#include "platform/wavein/WaveInFactory.h"
#include "tests/platform/wavein/WaveInTestSupport.h"

namespace tw::wavein {
namespace {

using testing::Buffers;
using testing::IsDone;
using testing::Pcm;
using testing::WaitDone;

// Each row pairs a description with the result expected from Parse. A row that names no speed
// expects 1, and the bare "tone" expects 440 Hz. The 440 in the counter and file rows is never
// compared, because the frequency is checked for tones only.
TEST(TestInputSpec, ParsesEveryForm) {
    struct Case {
        const char* text;
        bool valid;
        TestInputSpec::Kind kind;
        double frequency;
        std::uint32_t speed;
        // Kept apart from the speed: the row "counter,speed=max" expects this flag to be true
        // while speed stays at 1.
        bool max;
        // The path may itself hold commas. From "file:/tmp/a,b.wav,speed=3" the row expects
        // "/tmp/a,b.wav" with speed 3, so cutting at the first comma would fail here.
        const char* path;
    };
    const Case cases[] = {
        {"tone", true, TestInputSpec::Kind::Tone, 440, 1, false, ""},
        {"tone:1000", true, TestInputSpec::Kind::Tone, 1000, 1, false, ""},
        {"tone:250.5,speed=20", true, TestInputSpec::Kind::Tone, 250.5, 20, false, ""},
        {"counter,speed=max", true, TestInputSpec::Kind::Counter, 440, 1, true, ""},
        {"file:/tmp/a,b.wav,speed=3", true, TestInputSpec::Kind::File, 440, 3, false,
         "/tmp/a,b.wav"},
        {"", false, {}, 0, 0, false, ""},
        {"tone:", false, {}, 0, 0, false, ""},
        {"tone:abc", false, {}, 0, 0, false, ""},
        {"tone,speed=0", false, {}, 0, 0, false, ""},
        {"tone,speed=1.5", false, {}, 0, 0, false, ""},
        {"file:", false, {}, 0, 0, false, ""},
        {"noise", false, {}, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto spec = TestInputSpec::Parse(c.text);
        // A mismatch ends the whole test, so past this point an empty result belongs to a row that
        // is meant to be rejected and the fields below can be skipped.
        ASSERT_EQ(spec.has_value(), c.valid);
        if (!spec) continue;
        EXPECT_EQ(spec->kind, c.kind);
        if (c.kind == TestInputSpec::Kind::Tone) {
            EXPECT_DOUBLE_EQ(spec->frequencyHz, c.frequency);
        }
        EXPECT_EQ(spec->speed, c.speed);
        EXPECT_EQ(spec->asFastAsQueued, c.max);
        EXPECT_EQ(spec->path, c.path);
    }
}

// Holds one service, its event and one device for a test. Buffers are locals of the test body and
// go before these members do, so a test that leaves headers queued has to destroy device_ itself
// before it returns.
class TestInput : public ::testing::Test {
protected:
    // Creates a new service for the description and opens a device on it, then clears the event so
    // that later waits start unsignalled. A failed ASSERT here returns from this helper only, and
    // the test body would carry on.
    void Open(const std::string& text, WaveInFormat format = Pcm(8000, 1, 8)) {
        service_ = std::make_unique<TestWaveInService>(text);
        const MMRESULT result = service_->Open(&device_, 7, format, &event_);
        ASSERT_EQ(result, MMSYSERR_NOERROR) << service_->ErrorText(result);
        event_.Reset();
    }
    // Prepares each header before adding it, the order a device insists on. The device is given
    // the addresses of the headers, so the vector must not be resized or moved while they are
    // queued.
    void Queue(Buffers& buffers) {
        for (WAVEHDR& h : buffers.headers) {
            ASSERT_EQ(device_->PrepareHeader(&h), MMSYSERR_NOERROR);
            ASSERT_EQ(device_->AddBuffer(&h), MMSYSERR_NOERROR);
        }
    }

    std::unique_ptr<TestWaveInService> service_;
    sync::Event event_;
    // Declared last and so destroyed first, while the event it was given at the open and the
    // service that made it still exist.
    std::unique_ptr<WaveInDevice> device_;
};

TEST_F(TestInput, CounterBytesTellTheirStreamOffset) {
    Open("counter,speed=max", Pcm(8000, 1, 8));  // odd-sized buffers cross word boundaries
    Buffers buffers(3, 1001);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    // Buffers are filled in queue order, so once the last is done the first two are as well.
    ASSERT_TRUE(WaitDone(event_, buffers.headers[2]));
    for (std::size_t b = 0; b < 3; ++b) {
        for (std::uint32_t i = 0; i < 1001; ++i) {
            // The expected value depends on the offset in the whole stream, not in the buffer:
            // byte 0 of the third buffer is stream byte 2 * 1001 = 2002. A byte lost or repeated
            // between buffers shifts everything after it.
            ASSERT_EQ(buffers.memory[b][i], CounterByte(b * 1001 + i))
                << "buffer " << b << " byte " << i;
        }
    }
}

// The recorder starts the device before it queues its buffers. A device keeps what it
// captured meanwhile (ALSA's own buffer), so the paced input's stream begins with the first
// buffer queued, however late that comes.
TEST_F(TestInput, PacedStreamBeginsWithTheFirstBufferQueuedAfterTheStart) {
    // 8000 bytes a second at 100 times the pace is 800,000 bytes a second, so the 100 ms wait
    // below spans 80,000 bytes, ten times the buffer. A stream that had run on meanwhile would not
    // start at offset 0.
    Open("counter,speed=100");
    Buffers buffers(1, 8000);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    // Nothing sets this event, so the wait on it lasts its full 100 ms.
    sync::Event never;
    sync::WaitFor(never, 100);  // ten seconds of audio at this pace go by with nothing queued
    Queue(buffers);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    for (std::uint32_t i = 0; i < 8000; ++i) {
        ASSERT_EQ(buffers.memory[0][i], CounterByte(i)) << "byte " << i;
    }
}

TEST_F(TestInput, StopHandsBackThePartlyFilledBufferAndKeepsTheRestQueued) {
    // 10 ms chunks of 80 bytes: the chunk that completes the 120-byte buffer puts 40 bytes
    // into the next one in the same step.
    Open("counter", Pcm(8000, 1, 8));
    // The first two buffers take 200 bytes. Chunk one fills the 80, chunk two puts 80 into the
    // 120, and chunk three splits 40 and 40. The third buffer holds a full second at normal pace,
    // which leaves time to stop while it is partly filled.
    Buffers buffers(std::vector<std::uint32_t>{80, 120, 8000, 8000});
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[1]));
    ASSERT_EQ(device_->Stop(), MMSYSERR_NOERROR);
    const WAVEHDR& partial = buffers.headers[2];
    ASSERT_TRUE(IsDone(partial));
    // At least the 40 bytes left over from the third chunk are there, since they arrive in the
    // same step that completes the buffer waited for.
    EXPECT_GE(partial.dwBytesRecorded, 40u);
    EXPECT_LT(partial.dwBytesRecorded, 8000u);
    // The fourth buffer has received nothing, so the stop leaves it in the queue and does not mark
    // it done.
    EXPECT_TRUE(HeaderFlags(buffers.headers[3]) & WHDR_INQUEUE);
    EXPECT_FALSE(IsDone(buffers.headers[3]));
    for (std::uint32_t i = 0; i < partial.dwBytesRecorded; ++i) {
        // The partial buffer continues the stream at 80 + 120 = 200, so its byte 0 must be the
        // counter's byte 200.
        ASSERT_EQ(buffers.memory[2][i], CounterByte(200 + i));
    }
    device_.reset();  // before the buffers still queued go
}

TEST_F(TestInput, PositionStartsWhereToldAndWraps) {
    // Built by hand because Open() creates the service and opens the device in one go, with no
    // moment between them to set the start position.
    service_ = std::make_unique<TestWaveInService>("counter,speed=max");
    service_->Control().SetStartPosition(0xFFFFFF00u);
    ASSERT_EQ(service_->Open(&device_, 0, Pcm(8000, 1, 8), &event_), MMSYSERR_NOERROR);
    Buffers buffers(1, 512);
    Queue(buffers);
    std::uint32_t position = 0;
    ASSERT_EQ(device_->GetPositionBytes(&position), MMSYSERR_NOERROR);
    EXPECT_EQ(position, 0xFFFFFF00u);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    ASSERT_EQ(device_->GetPositionBytes(&position), MMSYSERR_NOERROR);
    // The position is a 32-bit byte count: 0xFFFFFF00 + 512 is 0x100000100, of which the low 32
    // bits, 0x100, remain.
    EXPECT_EQ(position, 0x100u);
}

TEST_F(TestInput, ScheduledFailuresAreTransientOrPermanent) {
    Open("tone,speed=max");
    TestInputControl& control = service_->Control();
    // With a count of 2 the next two stops fail and the third goes through. The call counter
    // includes the failed calls, hence 3 calls and 2 failures.
    control.Fail(WaveInCall::Stop, WAVERR_STILLPLAYING, 2);
    EXPECT_EQ(device_->Stop(), WAVERR_STILLPLAYING);
    EXPECT_EQ(device_->Stop(), WAVERR_STILLPLAYING);
    EXPECT_EQ(device_->Stop(), MMSYSERR_NOERROR);
    EXPECT_EQ(control.Calls(WaveInCall::Stop), 3u);
    EXPECT_EQ(control.Failures(WaveInCall::Stop), 2u);

    // Without a count the failure persists, through five closes here, until Heal() lifts it.
    control.Fail(WaveInCall::Close, MMSYSERR_ERROR);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(device_->Close(), MMSYSERR_ERROR);
    control.Heal(WaveInCall::Close);
    EXPECT_EQ(device_->Close(), MMSYSERR_NOERROR);

    // The schedule belongs to the service, not to a device, so it can also make an open fail, when
    // there is no device yet to ask.
    control.Fail(WaveInCall::Open, MMSYSERR_ALLOCATED, 1);
    std::unique_ptr<WaveInDevice> second;
    EXPECT_EQ(service_->Open(&second, 0, Pcm(8000, 1, 8), &event_), MMSYSERR_ALLOCATED);
    EXPECT_EQ(service_->Open(&second, 0, Pcm(8000, 1, 8), &event_), MMSYSERR_NOERROR);
}

TEST_F(TestInput, AFailedCallChangesNothing) {
    Open("counter,speed=max");
    Buffers buffers(2, 400);
    service_->Control().Fail(WaveInCall::AddBuffer, MMSYSERR_NOMEM, 1);
    ASSERT_EQ(device_->PrepareHeader(&buffers.headers[0]), MMSYSERR_NOERROR);
    // The failed add must leave the header prepared and out of the queue, so that the same header
    // can be added again below without another PrepareHeader.
    EXPECT_EQ(device_->AddBuffer(&buffers.headers[0]), MMSYSERR_NOMEM);
    EXPECT_FALSE(HeaderFlags(buffers.headers[0]) & WHDR_INQUEUE);
    ASSERT_EQ(device_->AddBuffer(&buffers.headers[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    service_->Control().Fail(WaveInCall::Reset, MMSYSERR_ERROR, 1);
    ASSERT_EQ(device_->PrepareHeader(&buffers.headers[1]), MMSYSERR_NOERROR);
    ASSERT_EQ(device_->AddBuffer(&buffers.headers[1]), MMSYSERR_NOERROR);
    EXPECT_EQ(device_->Reset(), MMSYSERR_ERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[1])) << "still recording after the failed reset";
}

TEST_F(TestInput, ToneIsASineAtHalfScale) {
    Open("tone:1000,speed=max", Pcm(8000, 2, 16));
    // 8000 frames of two 16-bit samples are 8000 * 4 = 32,000 bytes.
    Buffers buffers(1, 32000);  // one second
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    const auto* samples = reinterpret_cast<const std::int16_t*>(buffers.memory[0].data());
    int peak = 0;
    int crossings = 0;
    for (int i = 0; i < 8000; ++i) {
        EXPECT_EQ(samples[2 * i], samples[2 * i + 1]) << "both channels carry the tone";
        peak = std::max(peak, std::abs(int{samples[2 * i]}));
        // Samples are interleaved, so 2 * i is the first channel of frame i and 2 * i - 2 that of
        // the frame before. Zero counts as positive, and a crossing is a change of sign between
        // the two.
        if (i > 0 && (samples[2 * i - 2] < 0) != (samples[2 * i] < 0)) ++crossings;
    }
    // Half of the 16-bit maximum 32767 is 16383. A 1000 Hz sine changes sign twice a cycle, which
    // gives 2000 crossings in the second; the tolerance of 2 leaves room for rounding and the ends
    // of the buffer.
    EXPECT_NEAR(peak, 16383, 2);
    EXPECT_NEAR(crossings, 2000, 2);
}

// Adds a scratch directory per test and builds the WAV files in it byte by byte.
class TestInputFile : public TestInput {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tw-wavein-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Returns a 44-byte header, made of 12 bytes of RIFF, 24 of format chunk and 8 of data chunk
    // header, followed by the data. The truncation test relies on that length.
    static std::vector<std::uint8_t> Wav(std::uint16_t channels, std::uint32_t rate,
                                         std::uint16_t bits,
                                         const std::vector<std::uint8_t>& data) {
        std::vector<std::uint8_t> out;
        // Appends the low n bytes of v, lowest first, as RIFF requires: 44100 is 0xAC44 and goes
        // out as 0x44, 0xAC.
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
        };
        const std::uint16_t align = channels * bits / 8;
        tag("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
        put(36 + static_cast<std::uint32_t>(data.size()), 4);
        tag("WAVE");
        tag("fmt ");
        put(16, 4);
        put(1, 2);
        put(channels, 2);
        put(rate, 4);
        // Bytes per second, for example 44100 * 4 = 176,400 for 16-bit stereo.
        put(rate * align, 4);
        put(align, 2);
        put(bits, 2);
        tag("data");
        put(static_cast<std::uint32_t>(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    std::filesystem::path dir_;
};

TEST_F(TestInputFile, LoopsTheDataOfAWavFile) {
    std::vector<std::uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Open("file:" + Write("in.wav", Wav(1, 8000, 8, data)) + ",speed=max", Pcm(8000, 1, 8));
    Buffers buffers(1, 1000);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    // 1000 bytes from 300 are three full passes and 100 bytes of a fourth. Byte 300 must be
    // data[0] again, so neither the header nor a gap may show up at the seam.
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(buffers.memory[0][i], data[i % 300]) << i;
}

TEST_F(TestInputFile, RawFileIs16BitPcm) {
    std::vector<std::uint8_t> data(400);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    const std::string path = Write("in.raw", data);
    Open("file:" + path + ",speed=max", Pcm(8000, 2, 16));
    Buffers buffers(1, 800);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[0]));
    for (std::size_t i = 0; i < 800; ++i) ASSERT_EQ(buffers.memory[0][i], data[i % 400]) << i;

    // A raw file has no header to state its format and is taken as 16-bit, so an 8-bit open of the
    // same file is refused.
    TestWaveInService eightBit("file:" + path);
    std::unique_ptr<WaveInDevice> other;
    EXPECT_EQ(eightBit.Open(&other, 0, Pcm(8000, 1, 8), &event_), WAVERR_BADFORMAT);
}

TEST_F(TestInputFile, ReadsTheFileAsItRecordsAndFailsLoudlyWhenItGoesAway) {
    // More than one 10 ms chunk of a stereo 16-bit file, not a multiple of it: the data runs
    // on across the file's end and the chunk boundaries.
    std::vector<std::uint8_t> data(4 * 1234);
    // The i / 256 term keeps the pattern from repeating every 256 bytes: data[0] is 0 but
    // data[256] is 1, so a slip by 256 bytes is noticed.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
    const std::string path = Write("in.wav", Wav(2, 44100, 16, data));
    Open("file:" + path + ",speed=max", Pcm(44100, 2, 16));
    // Each buffer holds three passes of the 4936 bytes and 400 more, 15,208 in all, so the second
    // one starts at byte 400 of the data.
    Buffers buffers(2, 3 * 4 * 1234 + 400);
    Queue(buffers);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, buffers.headers[1]));
    for (std::size_t b = 0; b < 2; ++b) {
        for (std::size_t i = 0; i < buffers.memory[b].size(); ++i) {
            const std::size_t offset = b * buffers.memory[b].size() + i;
            ASSERT_EQ(buffers.memory[b][i], data[offset % data.size()]) << b << " " << i;
        }
    }

    // Open() below replaces the service, so the device made by the old one is reset and closed
    // first.
    device_->Reset();
    device_->Close();

    // The samples come from the file while recording (a read-ahead window at a time): a file
    // cut short is a device failure with the reason, not silence or stale audio.
    const std::uint32_t window = LoopedFileSource::kReadAheadBytes;
    // The first buffer takes exactly one window, so the 4000 bytes after it have to come from a
    // later read of the file.
    std::vector<std::uint8_t> longer(window + 4000);
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<std::uint8_t>(i * 7);
    const std::string longPath = Write("long.wav", Wav(2, 44100, 16, longer));
    Open("file:" + longPath + ",speed=max", Pcm(44100, 2, 16));
    Buffers first(1, window);
    Queue(first);
    ASSERT_EQ(device_->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event_, first.headers[0]));
    EXPECT_TRUE(std::equal(first.memory[0].begin(), first.memory[0].end(), longer.begin()));
    // Leaves only the 44-byte header, so no sample data remains to be read.
    std::filesystem::resize_file(longPath, 44);
    Buffers more(1, 4000);
    Queue(more);
    ASSERT_TRUE(WaitDone(event_, more.headers[0]));
    // A copy with cleared flags looks like a fresh header over the same memory. Preparing it still
    // works after the device has failed; it is the add that returns the error, and its text names
    // the file.
    WAVEHDR again = more.headers[0];
    again.dwFlags = 0;
    EXPECT_EQ(device_->PrepareHeader(&again), MMSYSERR_NOERROR);
    const MMRESULT failed = device_->AddBuffer(&again);
    EXPECT_NE(failed, MMSYSERR_NOERROR);
    EXPECT_NE(service_->ErrorText(failed).find(longPath), std::string::npos)
        << service_->ErrorText(failed);
    device_->Reset();
    device_->UnprepareHeader(&again);
}

// Covers refusals at the open, each with its own code: a file whose format differs from the one
// asked for, a missing file, a description that does not parse, and a sample size of 12 bits.
TEST_F(TestInputFile, RefusesWhatItCannotPlay) {
    const std::string wav = Write("in.wav", Wav(2, 44100, 16, std::vector<std::uint8_t>(400)));
    std::unique_ptr<WaveInDevice> device;
    TestWaveInService mismatch("file:" + wav);
    EXPECT_EQ(mismatch.Open(&device, 0, Pcm(8000, 1, 16), &event_), WAVERR_BADFORMAT);

    const std::string missing = (dir_ / "missing.wav").string();
    TestWaveInService absent("file:" + missing);
    ASSERT_EQ(absent.Open(&device, 0, Pcm(8000, 1, 16), &event_), MMSYSERR_BADDEVICEID);
    EXPECT_NE(absent.ErrorText(MMSYSERR_BADDEVICEID).find(missing), std::string::npos);

    // Constructing the service with a bad description reports nothing; the error comes from Open,
    // and its text quotes the description.
    TestWaveInService invalid("beep");
    ASSERT_EQ(invalid.Open(&device, 0, Pcm(8000, 1, 16), &event_), MMSYSERR_NODRIVER);
    EXPECT_NE(invalid.ErrorText(MMSYSERR_NODRIVER).find("beep"), std::string::npos);

    TestWaveInService tone("tone");
    EXPECT_EQ(tone.Open(&device, 0, Pcm(8000, 1, 12), &event_), WAVERR_BADFORMAT);
}

TEST(WaveInFactory, PicksTheTestInputWhenTheVariableIsSet) {
    ::setenv("TAPEWISE_TEST_INPUT", "tone:300,speed=4", 1);
    // The variable is cleared right after this call and before any check, so a failed assertion
    // cannot leave it set for later tests. The service still knows its tone and speed afterwards,
    // as the product name shows.
    auto service = CreateWaveInService();
    ::unsetenv("TAPEWISE_TEST_INPUT");
    ASSERT_NE(dynamic_cast<TestWaveInService*>(service.get()), nullptr);
    std::string name;
    ASSERT_EQ(service->ProductName(0, &name), MMSYSERR_NOERROR);
    EXPECT_EQ(name, "Tapewise test input (tone 300 Hz, 4x)");
    // The factory looks at the variable on each call: with it gone, the next service is of another
    // type and the cast gives null.
    EXPECT_EQ(dynamic_cast<TestWaveInService*>(CreateWaveInService().get()), nullptr);
}

}  // namespace
}  // namespace tw::wavein

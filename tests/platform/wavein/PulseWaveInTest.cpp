// The sound server's inputs against a real PulseAudio server that each test starts for
// itself: the list by description, recording from the chosen source, a source that is not
// there, a source that goes away while recording, and the fall-back to ALSA without a server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/wavein/AlsaWaveIn.h"
#include "platform/wavein/PulseWaveIn.h"
#include "platform/wavein/WaveInFactory.h"
#include "tests/platform/wavein/WaveInTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/pulse/PulseServer.h"

namespace tw::wavein {
namespace {

using testing::Buffers;
using testing::Pcm;
using testing::PulseServer;
using testing::WaitDone;

// Loaded in this order, which the list test also expects of the sources. The null sink brings its
// own monitor source, so four modules give four sources. The three tones lie far apart, so the
// frequency of a recording tells which source it came from.
const std::vector<std::string> kModules = {
    "module-null-sink sink_name=speakers sink_properties='device.description=\"Speakers\"'",
    "module-sine-source source_name=builtin frequency=440 "
    "source_properties='device.description=\"Built-in Audio Analog Stereo\"'",
    "module-sine-source source_name=usb frequency=1000 "
    "source_properties='device.description=\"USB Microphone\"'",
    "module-sine-source source_name=line frequency=2500 "
    "source_properties='device.description=\"Line In\"'",
};

// Gives each test its own server with the sources of kModules. The members are constructed before
// SetUp starts the server, so the service has to find it during later calls and not in its
// constructor. service_ is declared last and therefore destroyed first, while the server object
// still exists.
class PulseWaveIn : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Skipping in SetUp also skips the test body, so a machine without PulseAudio reports
        // skipped tests instead of failures.
        if (!server_.Start(kModules, &why)) GTEST_SKIP() << "no PulseAudio server here: " << why;
    }

    // The device id of the source described `description`, from a fresh list.
    std::uint32_t IdOf(const std::string& description) {
        const std::uint32_t count = service_.DeviceCount();
        for (std::uint32_t id = 0; id < count; ++id) {
            std::string name;
            if (service_.ProductName(id, &name) == MMSYSERR_NOERROR && name == description)
                return id;
        }
        ADD_FAILURE() << "no source described '" << description << "'";
        // Not kWaveMapper itself, which would record the default source and hide the failed
        // lookup.
        return kWaveMapper - 1;
    }

    // A second of 16-bit mono at 44.1 kHz from device `id`, the first 0.2 s left out.
    std::vector<std::int16_t> Record(std::uint32_t id) {
        // Declared before the device so that it is destroyed after it, on the early return as
        // well.
        sync::Event event;
        std::unique_ptr<WaveInDevice> device;
        const MMRESULT opened = service_.Open(&device, id, Pcm(44100, 1, 16), &event);
        EXPECT_EQ(opened, MMSYSERR_NOERROR) << service_.ErrorText(opened);
        // The empty result makes Frequency return 0, so a caller's comparison fails too instead of
        // reading samples that are not there.
        if (opened != MMSYSERR_NOERROR) return {};
        // 8820 bytes are 4410 samples. Two of the twelve buffers are left out below, and the other
        // ten make 44100 samples, one second.
        Buffers buffers(12, 8820);  // 0.1 s each
        for (WAVEHDR& h : buffers.headers) {
            // ASSERT_ macros return without a value and so cannot be used in a function that
            // returns samples; hence EXPECT_ here.
            EXPECT_EQ(device->PrepareHeader(&h), MMSYSERR_NOERROR);
            EXPECT_EQ(device->AddBuffer(&h), MMSYSERR_NOERROR);
        }
        EXPECT_EQ(device->Start(), MMSYSERR_NOERROR);
        std::vector<std::int16_t> samples;
        for (std::size_t i = 0; i < buffers.headers.size(); ++i) {
            const WAVEHDR& h = buffers.headers[i];
            if (!WaitDone(event, h, 30000)) {
                ADD_FAILURE() << "buffer " << i << " was not filled";
                // Leaves the loop but not the function, because the device still has to be reset
                // and closed.
                break;
            }
            if (i < 2) continue;
            const std::size_t at = samples.size();
            samples.resize(at + h.dwBytesRecorded / 2);
            // Halving and doubling drops an odd last byte: 8821 bytes would count as 4410 samples
            // and copy 8820 bytes, just what the resize made room for.
            std::memcpy(samples.data() + at, h.lpData, h.dwBytesRecorded / 2 * 2);
        }
        // Reset makes the device hand back what is still queued. buffers is declared after device
        // and so destroyed before it; the device must not hold its headers by then.
        EXPECT_EQ(device->Reset(), MMSYSERR_NOERROR);
        EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
        return samples;
    }

    PulseServer server_;
    PulseWaveInService service_;
};

// Rising zero crossings per second.
double Frequency(const std::vector<std::int16_t>& samples, double rate) {
    // There is no pair to compare in fewer than two samples, and an empty recording would make the
    // division below 0 by 0.
    if (samples.size() < 2) return 0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Counting only the upward crossings gives one per period: a second of 1000 Hz has about
        // 1000 of them in 44100 samples, and 1000 * 44100 / 44100 = 1000.
        if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    }
    return crossings * rate / static_cast<double>(samples.size());
}

TEST_F(PulseWaveIn, ListsEverySourceByDescriptionWithTheMonitor) {
    const std::uint32_t count = service_.DeviceCount();
    std::vector<std::string> names, keys;
    for (std::uint32_t id = 0; id < count; ++id) {
        std::string name, key;
        ASSERT_EQ(service_.ProductName(id, &name), MMSYSERR_NOERROR);
        ASSERT_EQ(service_.DeviceKey(id, &key), MMSYSERR_NOERROR);
        names.push_back(name);
        keys.push_back(key);
    }
    // The order is that of loading, so the monitor comes first because the null sink was loaded
    // first.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Monitor of Speakers", "Built-in Audio Analog Stereo",
                                        "USB Microphone", "Line In"}));
    // The keys are the server's source names, not the descriptions. A sink's monitor is named
    // after the sink, hence speakers.monitor.
    EXPECT_EQ(keys, (std::vector<std::string>{"speakers.monitor", "builtin", "usb", "line"}));
    std::string name;
    // Ids run from 0 to count - 1, so count itself is the first one refused.
    EXPECT_EQ(service_.ProductName(count, &name), MMSYSERR_BADDEVICEID);
}

TEST_F(PulseWaveIn, RecordsTheChosenSourceNotTheDefault) {
    bool ok = false;
    // With the 440 Hz source as the default, a service that ignored the id would measure 440 where
    // 1000 or 2500 is expected.
    server_.Pactl({"set-default-source", "builtin"}, &ok);
    ASSERT_TRUE(ok);
    struct Case {
        const char* description;
        double hertz;
    };
    for (const Case& c : {Case{"USB Microphone", 1000}, Case{"Line In", 2500},
                          Case{"Built-in Audio Analog Stereo", 440}}) {
        const double measured = Frequency(Record(IdOf(c.description)), 44100);
        // Three per cent allows for periods cut off at the ends without letting sources be
        // confused: 426.8 to 453.2 for 440 Hz, 970 to 1030 for 1000 Hz, 2425 to 2575 for 2500 Hz.
        EXPECT_NEAR(measured, c.hertz, c.hertz * 0.03) << c.description;
    }
    EXPECT_NEAR(Frequency(Record(kWaveMapper), 44100), 440, 440 * 0.03)
        << "the system's choice is the server's default source";
}

TEST_F(PulseWaveIn, ServerConvertsToTheFormatAsked) {
    for (const WaveInFormat& format : {Pcm(8000, 1, 8), Pcm(48000, 2, 24), Pcm(22050, 2, 32)}) {
        sync::Event event;
        std::unique_ptr<WaveInDevice> device;
        const MMRESULT opened = service_.Open(&device, IdOf("USB Microphone"), format, &event);
        ASSERT_EQ(opened, MMSYSERR_NOERROR) << service_.ErrorText(opened);
        // A tenth of a second in each format, and a whole number of frames: 48 kHz stereo at 24
        // bits is 288000 bytes a second, so a buffer has 28800 bytes or 4800 frames of 6.
        Buffers buffers(2, format.avgBytesPerSec / 10);
        for (WAVEHDR& h : buffers.headers) {
            ASSERT_EQ(device->PrepareHeader(&h), MMSYSERR_NOERROR);
            ASSERT_EQ(device->AddBuffer(&h), MMSYSERR_NOERROR);
        }
        ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
        // Buffers are filled in the order queued, so waiting for the second covers the first. Only
        // the second is examined, which leaves out the very start of the stream.
        ASSERT_TRUE(WaitDone(event, buffers.headers[1], 30000));
        // A 1 kHz tone is not silence in any of these formats.
        const std::uint8_t silent = format.bitsPerSample == 8 ? 0x80 : 0;
        const auto& data = buffers.memory[1];
        // 8-bit PCM is unsigned and rests at 0x80, while the wider formats are signed and rest at
        // 0. The count reaches the buffer size only if all bytes have that value.
        EXPECT_NE(std::count(data.begin(), data.end(), silent), static_cast<long>(data.size()));
        ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
        ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
    }
}

TEST_F(PulseWaveIn, StopHandsBackThePartlyFilledBufferAndStartGoesOnInTheNext) {
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    // A null sink's monitor delivers silence even when nothing is played, so the position moves on
    // without any sound being made.
    ASSERT_EQ(service_.Open(&device, IdOf("Monitor of Speakers"), Pcm(44100, 1, 16), &event),
              MMSYSERR_NOERROR);
    Buffers buffers(2, 88200 * 60);  // a minute each: never full in this test
    for (WAVEHDR& h : buffers.headers) {
        ASSERT_EQ(device->PrepareHeader(&h), MMSYSERR_NOERROR);
        ASSERT_EQ(device->AddBuffer(&h), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    std::uint32_t position = 0;
    const std::uint64_t deadline = sync::TickCount64() + 60000;
    // No buffer gets full here, so there is no completion to wait for; the position is polled
    // until the first bytes have arrived. The deadline ends the loop if none come.
    while (position == 0 && sync::TickCount64() < deadline) {
        ASSERT_EQ(device->GetPositionBytes(&position), MMSYSERR_NOERROR);
        sync::SleepMs(10);
    }
    ASSERT_GT(position, 0u);
    ASSERT_EQ(device->Stop(), MMSYSERR_NOERROR);
    // Checked without waiting: the partly filled buffer must already be marked done when Stop
    // returns.
    ASSERT_TRUE(testing::IsDone(buffers.headers[0]));
    // Read again after Stop, because more audio may have arrived since the last poll. Only a
    // position that no longer moves can be compared with the byte count of the buffer.
    ASSERT_EQ(device->GetPositionBytes(&position), MMSYSERR_NOERROR);
    EXPECT_EQ(buffers.headers[0].dwBytesRecorded, position) << "every byte counted is handed back";
    EXPECT_LT(position, buffers.headers[0].dwBufferLength);
    EXPECT_FALSE(testing::IsDone(buffers.headers[1]));
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    std::uint32_t later = position;
    // The second wait may run up to a minute past the first deadline, so a slow first start does
    // not use up its time.
    while (later == position && sync::TickCount64() < deadline + 60000) {
        ASSERT_EQ(device->GetPositionBytes(&later), MMSYSERR_NOERROR);
        sync::SleepMs(10);
    }
    EXPECT_GT(later, position) << "the second buffer records after the new start";
    ASSERT_EQ(device->Stop(), MMSYSERR_NOERROR);
    ASSERT_TRUE(testing::IsDone(buffers.headers[1]));
    ASSERT_EQ(device->GetPositionBytes(&later), MMSYSERR_NOERROR);
    // The position runs on across Stop and Start instead of beginning again at 0. With 4000 after
    // the first Stop and 10000 after the second, the second buffer must hold 6000 bytes.
    EXPECT_EQ(buffers.headers[1].dwBytesRecorded, later - position);
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST_F(PulseWaveIn, ASourceThatIsGoneIsNamedAtTheOpen) {
    // Taken before the unload, with no new DeviceCount in between, so the id still stands for the
    // microphone in the list the service holds. That is how the error can give the description of
    // a source the server no longer has.
    const std::uint32_t id = IdOf("USB Microphone");
    bool ok = false;
    // Unloaded by index because three of the modules share the name module-sine-source, and only
    // the one with this argument may go.
    server_.Pactl({"unload-module", std::to_string(server_.ModuleIndex("source_name=usb"))}, &ok);
    ASSERT_TRUE(ok);
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    const MMRESULT opened = service_.Open(&device, id, Pcm(44100, 1, 16), &event);
    EXPECT_EQ(opened, MMSYSERR_BADDEVICEID);
    EXPECT_NE(service_.ErrorText(opened).find("The audio input 'USB Microphone' is not connected"),
              std::string::npos)
        << service_.ErrorText(opened);
    // A failed open must leave the caller's pointer empty, so that it cannot be mistaken for a
    // usable device.
    EXPECT_FALSE(device);
}

TEST_F(PulseWaveIn, ASourceUnloadedWhileRecordingFailsTheDeviceForGood) {
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    const MMRESULT opened =
        service_.Open(&device, IdOf("USB Microphone"), Pcm(44100, 1, 16), &event);
    ASSERT_EQ(opened, MMSYSERR_NOERROR) << service_.ErrorText(opened);
    Buffers buffers(4, 882000);  // ten seconds each: the later ones are still queued at the unload
    for (WAVEHDR& h : buffers.headers) {
        ASSERT_EQ(device->PrepareHeader(&h), MMSYSERR_NOERROR);
        ASSERT_EQ(device->AddBuffer(&h), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    // Waiting for one full buffer puts the unload in the middle of a running recording: 882000
    // bytes are ten seconds at 88200 a second, and the other three are still queued.
    ASSERT_TRUE(WaitDone(event, buffers.headers[0], 30000));
    bool ok = false;
    server_.Pactl({"unload-module", std::to_string(server_.ModuleIndex("source_name=usb"))}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WaitDone(event, buffers.headers.back(), 30000))
        << "every queued buffer comes back when the source goes";
    EXPECT_EQ(buffers.headers[0].dwBytesRecorded, 882000u);
    EXPECT_LT(buffers.headers.back().dwBytesRecorded, 882000u) << "the unload came while recording";
    // This header is done and still prepared, so a working device could take it again; the refusal
    // comes from the lost source.
    const MMRESULT added = device->AddBuffer(&buffers.headers[0]);
    EXPECT_EQ(added, MMSYSERR_NODRIVER);
    EXPECT_NE(
        service_.ErrorText(added).find("The audio input 'USB Microphone' is no longer available"),
        std::string::npos)
        << service_.ErrorText(added);
    EXPECT_EQ(device->Start(), MMSYSERR_NODRIVER);
    // Start is refused from now on, but Reset and Close still succeed, so a caller can clean up
    // after a loss in the usual way.
    EXPECT_EQ(device->Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST_F(PulseWaveIn, AudioWithNothingToRecordIntoIsCountedAsAnOverrun) {
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    // The monitor, paced by the null sink in small pieces (the test server's sine sources
    // hand over two seconds at a time, more than the device keeps waiting).
    ASSERT_EQ(service_.Open(&device, IdOf("Monitor of Speakers"), Pcm(44100, 1, 16), &event),
              MMSYSERR_NOERROR);
    // The only buffer holds 4410 bytes, a twentieth of a second. Once it is full, the audio that
    // follows has no buffer to go to.
    Buffers buffers(1, 4410);
    ASSERT_EQ(device->PrepareHeader(&buffers.headers[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device->AddBuffer(&buffers.headers[0]), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitDone(event, buffers.headers[0], 30000));
    // Having no buffer is not yet an overrun: the device keeps audio waiting for a while and
    // counts only when it has to drop some.
    EXPECT_EQ(device->OverrunCount(), 0u);
    // More than a second without a buffer: the oldest audio had to go.
    const std::uint64_t deadline = sync::TickCount64() + 60000;
    while (device->OverrunCount() == 0 && sync::TickCount64() < deadline) sync::SleepMs(20);
    // Dropping can go on between two polls 20 ms apart, so a count per dropped piece could already
    // be higher than 1 here.
    EXPECT_EQ(device->OverrunCount(), 1u) << "one run of drops is one overrun";
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST_F(PulseWaveIn, CaptureToolListsTheWindowsEntriesAndRecordsTheOneNumbered) {
    // Taken from the build tree, so the tool has to be built before this test runs.
    const std::string tool = std::string(TAPEWISE_BINARY_DIR) + "/tools/tapewise-wavein-capture";
    bool ok = false;
    // The tool's numbers are one higher than the device ids, because entry 0 is taken by [Use
    // available device]: Line In is device 3 in the service's list and entry 4 here.
    EXPECT_EQ(server_.Run({tool, "--list"}, &ok),
              "0: [Use available device]\n1: Monitor of Speakers\n"
              "2: Built-in Audio Analog Stereo\n3: USB Microphone\n4: Line In\n");
    EXPECT_TRUE(ok);
    const std::string raw = server_.Folder() + "/take.raw";
    const std::string said = server_.Run({tool, "--device", "4", "--rate", "44100", "--channels",
                                          "1", "--bits", "16", "--seconds", "2", "--out", raw},
                                         &ok);
    ASSERT_TRUE(ok) << said;
    FILE* file = std::fopen(raw.c_str(), "rb");
    ASSERT_TRUE(file);
    // Room for two seconds of mono at 44100 samples a second. The check after the read asks for
    // all of it, so a take that stopped early fails before its frequency is measured.
    std::vector<std::int16_t> samples(88200);
    const std::size_t read = std::fread(samples.data(), 2, samples.size(), file);
    std::fclose(file);
    ASSERT_EQ(read, samples.size());
    EXPECT_NEAR(Frequency(samples, 44100), 2500, 2500 * 0.03) << "entry 4 is the line input";
}

TEST(PulseWaveInWithoutServer, TheProgramFallsBackToAlsa) {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the X
    // characters.
    char pattern[] = "/tmp/twpa-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string folder = pattern;
    // The address names a socket in a new, empty folder, so the client library finds no server
    // there even if the machine is running one.
    test::ScopedEnv server("PULSE_SERVER", "unix:" + folder + "/native");
    // Moved as well, since the client library looks under the runtime folder for the user's own
    // server.
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
    test::ScopedEnv testInput("TAPEWISE_TEST_INPUT", nullptr);
    std::vector<PulseWaveInService::Source> sources;
    std::string error;
    // Establishes the condition for the fall-back: the listing has to fail with an error, which is
    // different from a running server that has no sources.
    EXPECT_FALSE(PulseWaveInService::ListSources(&sources, &error));
    EXPECT_FALSE(error.empty());
    const std::shared_ptr<WaveInService> service = CreateWaveInService();
    // The factory returns only the interface, so the cast, which gives null for another type,
    // shows which implementation was chosen.
    EXPECT_TRUE(dynamic_cast<AlsaWaveInService*>(service.get()));
    rmdir(folder.c_str());
}

}  // namespace
}  // namespace tw::wavein

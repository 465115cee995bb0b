// Real ALSA: capture through ALSA's file plugin (a private configuration, a raw input file
// written here) and its null device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/wavein/AlsaWaveIn.h"
#include "tests/platform/wavein/WaveInTestSupport.h"

namespace tw::wavein {
namespace {

using testing::Buffers;
using testing::Pcm;
using testing::WaitDone;

// Feeds the capture service from a raw file written by the fixture, so that recorded bytes can be
// compared exactly. SetUp creates the folder, the samples and the file before the service whose
// configuration names that file.
class AlsaFilePlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("tw-alsa-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Known samples: a sequence with no short period, so any lost, doubled or reordered
        // piece shows.
        samples_.resize(10 * 16000);
        std::uint32_t x = 12345;
        for (auto& b : samples_) {
            // A linear congruential generator with a fixed start, which relies on unsigned 32-bit
            // wraparound. Bits 16 to 23 are kept because the low bits repeat after short periods;
            // the lowest one merely alternates between 0 and 1.
            x = x * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(x >> 16);
        }
        const auto input = dir_ / "input.raw";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the service is created.
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(samples_.data()),
                   static_cast<std::streamsize>(samples_.size()));
        AlsaWaveInService::Options options;
        options.pcmNames = {"tapewise_file"};
        // On capture the file plugin replaces its slave's samples with those of infile, so the
        // null slave is only there because the plugin needs one.
        options.extraConfig =
            "pcm.tapewise_file { type file slave.pcm \"null\" file \"/dev/null\" "
            "infile \"" +
            input.string() + "\" format \"raw\" }\n";
        service_ = std::make_unique<AlsaWaveInService>(options);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::vector<std::uint8_t> samples_;
    std::unique_ptr<AlsaWaveInService> service_;
    sync::Event event_;
};

TEST_F(AlsaFilePlugin, BuffersHoldTheFileBytesInOrder) {
    std::unique_ptr<WaveInDevice> device;
    const MMRESULT result = service_->Open(&device, 0, Pcm(8000, 1, 16), &event_);
    // These two codes are taken to mean that this machine's ALSA cannot provide the plugin; other
    // errors fail the test below.
    if (result == MMSYSERR_BADDEVICEID || result == MMSYSERR_NODRIVER) {
        GTEST_SKIP() << "libasound cannot open its file plugin: " << service_->ErrorText(result);
    }
    ASSERT_EQ(result, MMSYSERR_NOERROR) << service_->ErrorText(result);
    // Six buffers take 96000 of the file's 160000 bytes, so the comparison stays well short of the
    // end of the file.
    Buffers buffers(6, 16000);  // six seconds of 8 kHz 16-bit mono
    // The whole set is queued before Start, so that the first byte captured already has a place to
    // go.
    for (WAVEHDR& h : buffers.headers) {
        ASSERT_EQ(device->PrepareHeader(&h), MMSYSERR_NOERROR);
        ASSERT_EQ(device->AddBuffer(&h), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(device->Start(), MMSYSERR_NOERROR);
    for (std::size_t b = 0; b < 6; ++b) {
        ASSERT_TRUE(WaitDone(event_, buffers.headers[b])) << "buffer " << b;
        ASSERT_EQ(buffers.headers[b].dwBytesRecorded, 16000u);
        // Buffer b must hold the 16000 bytes from offset b * 16000, so buffer 2 starts at byte
        // 32000. A piece lost earlier would shift all later buffers and show here.
        ASSERT_TRUE(std::equal(buffers.memory[b].begin(), buffers.memory[b].end(),
                               samples_.begin() + static_cast<std::ptrdiff_t>(b * 16000)))
            << "buffer " << b << " differs from the file";
    }
    EXPECT_EQ(device->OverrunCount(), 0u);
    ASSERT_EQ(device->Reset(), MMSYSERR_NOERROR);
    ASSERT_EQ(device->Close(), MMSYSERR_NOERROR);
}

TEST(AlsaWaveIn, MissingDeviceGivesBadDeviceWithAlsasReason) {
    AlsaWaveInService::Options options;
    options.pcmNames = {"tapewise_missing"};
    // The private configuration defines the name, so the lookup succeeds and the open fails on the
    // card behind it.
    options.extraConfig = "pcm.tapewise_missing { type hw card 57 }\n";
    AlsaWaveInService service(options);
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    ASSERT_EQ(service.Open(&device, 0, Pcm(8000, 1, 16), &event), MMSYSERR_BADDEVICEID);
    const std::string text = service.ErrorText(MMSYSERR_BADDEVICEID);
    // The check stops at the opening bracket because ALSA's own reason follows it, and that
    // wording can vary between systems.
    EXPECT_NE(text.find("Could not open capture device 'tapewise_missing' ("), std::string::npos)
        << text;
    EXPECT_EQ(service.Open(&device, 1, Pcm(8000, 1, 16), &event), MMSYSERR_BADDEVICEID)
        << "only one device listed";
    // kWaveMapper is not an index into pcmNames: it gives ALSA's "default" although the options
    // list just one other device.
    EXPECT_EQ(service.PcmName(kWaveMapper), "default");
}

// Works without sound hardware too: the loop then has nothing to do, and id 0 is checked at the
// end as the first one past the list.
TEST(AlsaWaveIn, ListHoldsCaptureHardwareByCardAndDeviceOnly) {
    AlsaWaveInService service;
    const std::uint32_t count = service.DeviceCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        std::string name;
        ASSERT_EQ(service.ProductName(id, &name), MMSYSERR_NOERROR);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('\n'), std::string::npos);
        EXPECT_NE(name.find(": "), std::string::npos) << "card name: device name";
        // rfind from position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(service.PcmName(id).rfind("plughw:CARD=", 0), 0u) << service.PcmName(id);
        std::string key;
        ASSERT_EQ(service.DeviceKey(id, &key), MMSYSERR_NOERROR);
        EXPECT_EQ(key, service.PcmName(id));
    }
    std::string name;
    EXPECT_EQ(service.ProductName(count, &name), MMSYSERR_BADDEVICEID);
}

}  // namespace
}  // namespace tw::wavein

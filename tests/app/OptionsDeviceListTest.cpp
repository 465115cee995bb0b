// The options sheet's device list taken from the wave input layer: the built-in test input,
// ALSA with a fixed device list, and a service whose devices do not all answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WaveInDeviceList.h"
#include "platform/wavein/AlsaWaveIn.h"
#include "platform/wavein/TestWaveIn.h"

namespace tw {
namespace {

using Names = std::vector<std::string>;

Names NamesOf(const std::vector<InputDevice>& devices) {
    Names names;
    for (const InputDevice& device : devices) names.push_back(device.name);
    return names;
}

// Devices 0 to 3, of which device 1 does not report its name.
class PartlyAnsweringService final : public wavein::WaveInService {
public:
    std::uint32_t DeviceCount() override {
        ++countCalls;
        return 4;
    }
    // Device 1 fails although its number is below the count, so a failed name query must skip one
    // entry and not end the listing.
    wavein::MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override {
        if (deviceId == 1) return wavein::MMSYSERR_NODRIVER;
        if (deviceId >= 4) return wavein::MMSYSERR_BADDEVICEID;
        *name = "device " + std::to_string(deviceId);
        return wavein::MMSYSERR_NOERROR;
    }
    wavein::MMRESULT Open(std::unique_ptr<wavein::WaveInDevice>*, std::uint32_t,
                          const wavein::WaveInFormat&, sync::Event*) override {
        return wavein::MMSYSERR_NODRIVER;
    }
    // Lets a test tell a fresh query from a remembered list.
    int countCalls = 0;
};

TEST(OptionsDeviceList, SkipsDevicesThatDoNotAnswerAndAsksAnewEachTime) {
    auto service = std::make_shared<PartlyAnsweringService>();
    // The result is a callable, not the devices themselves: the two calls below each ask the
    // service again, which gives the count of 2.
    const InputDeviceList list = WaveInDeviceList(service);
    // After a skipped device, the position in the list no longer equals the device number: "device
    // 2" stands at index 1.
    EXPECT_EQ(NamesOf(list()), (Names{"device 0", "device 2", "device 3"}));
    EXPECT_EQ(list().size(), 3u);
    EXPECT_EQ(service->countCalls, 2);
}

TEST(OptionsDeviceList, TestInputListsItsOneDevice) {
    const Names names =
        NamesOf(WaveInDeviceList(std::make_shared<wavein::TestWaveInService>("tone:440"))());
    ASSERT_EQ(names.size(), 1u);
    // Only the beginning is compared, because the rest of the name is in brackets and not fixed
    // here.
    EXPECT_EQ(names.front().rfind("Tapewise test input (", 0), 0u) << names.front();
}

TEST(OptionsDeviceList, AlsaListsItsCaptureDevicesInOrder) {
    wavein::AlsaWaveInService::Options options;
    // Naming the devices explicitly makes the result independent of the sound hardware of the
    // machine.
    options.pcmNames = {"null", "tapewise_second"};
    const std::vector<InputDevice> devices =
        WaveInDeviceList(std::make_shared<wavein::AlsaWaveInService>(options))();
    const Names names = NamesOf(devices);
    EXPECT_EQ(names, (Names{"null", "tapewise_second"}));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].key, "tapewise_second") << "each device comes with its key";
}

TEST(OptionsDeviceList, NoServiceMeansNoDevices) {
    // A null service is a valid argument and yields a callable that returns an empty list.
    EXPECT_TRUE(WaveInDeviceList(nullptr)().empty());
}

}  // namespace
}  // namespace tw

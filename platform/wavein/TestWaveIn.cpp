/*
 * Presents the generator as a wave input service with a single listed device. The description is
 * parsed once, at construction; an invalid one still shows up in the product name and is refused
 * at Open. The opened devices share control_ with the service, so a failure scheduled later also
 * reaches a device that is already open.
 */
#include "platform/wavein/TestWaveIn.h"

#include <utility>

#include "platform/wavein/TestWaveInDevice.h"

namespace tw::wavein {

TestWaveInService::TestWaveInService(std::optional<TestInputSpec> spec, std::string text)
    : spec_(std::move(spec)),
      text_(std::move(text)),
      control_(std::make_shared<TestInputControl>()) {}

TestWaveInService::TestWaveInService(const std::string& text)
    : TestWaveInService(TestInputSpec::Parse(text), text) {}

MMRESULT TestWaveInService::ProductName(std::uint32_t deviceId, std::string* name) {
    if (deviceId >= 1) return MMSYSERR_BADDEVICEID;
    // A null name turns the call into a plain check of the device id.
    if (name) {
        *name = "Tapewise test input (" + (spec_ ? spec_->Describe() : "invalid: " + text_) + ")";
    }
    return MMSYSERR_NOERROR;
}

MMRESULT TestWaveInService::Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t,
                                 const WaveInFormat& format, sync::Event* event) {
    if (!spec_) {
        SetLastFailure(MMSYSERR_NODRIVER, "TAPEWISE_TEST_INPUT='" + text_ +
                                              "' is not a test input (tone, tone:FREQ, counter "
                                              "or file:PATH, optionally with ,speed=N or "
                                              ",speed=max).");
        return MMSYSERR_NODRIVER;
    }
    return TestWaveInDevice::Open(*spec_, control_, format, event, device);
}

}  // namespace tw::wavein

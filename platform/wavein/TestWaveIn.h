#pragma once
// The built-in test input: a wave input service whose every device id opens a generator
// (TestInputSpec) instead of a sound card. It lists one device, "Tapewise test input (...)".
// Its control (TestInputControl) schedules failures and the starting byte position.

#include <memory>
#include <optional>
#include <string>

#include "platform/wavein/TestInputControl.h"
#include "platform/wavein/TestInputSpec.h"
#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

class TestWaveInService final : public WaveInService {
public:
    // An invalid description (std::nullopt) makes every Open fail with MMSYSERR_NODRIVER and
    // the text as the reason.
    TestWaveInService(std::optional<TestInputSpec> spec, std::string text = {});
    explicit TestWaveInService(const std::string& text);

    std::uint32_t DeviceCount() override { return 1; }
    MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override;
    MMRESULT Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                  const WaveInFormat& format, sync::Event* event) override;

    TestInputControl& Control() { return *control_; }

private:
    const std::optional<TestInputSpec> spec_;
    const std::string text_;
    const std::shared_ptr<TestInputControl> control_;
};

}  // namespace tw::wavein

#pragma once
// A wave input service that opens its devices through another service and tells a
// RestartLog about every Stop, Start and AddBuffer of them. Everything else is passed on
// unchanged.

#include <memory>
#include <string>

#include "platform/wavein/WaveIn.h"
#include "tools/tapewise-bench/RestartLog.h"

namespace tw::bench {

class LoggingWaveInService final : public wavein::WaveInService {
public:
    // `log` must outlive every device opened.
    LoggingWaveInService(std::shared_ptr<wavein::WaveInService> inner, RestartLog* log);

    std::uint32_t DeviceCount() override;
    wavein::MMRESULT ProductName(std::uint32_t deviceId, std::string* name) override;
    wavein::MMRESULT Open(std::unique_ptr<wavein::WaveInDevice>* device, std::uint32_t deviceId,
                          const wavein::WaveInFormat& format, sync::Event* event) override;
    std::string ErrorText(wavein::MMRESULT result) override;

private:
    const std::shared_ptr<wavein::WaveInService> inner_;
    RestartLog* const log_;
};

}  // namespace tw::bench

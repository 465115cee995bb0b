/*
 * Passes device queries straight to the wrapped service and steps in only at Open, where each
 * device opened is put inside a LoggingWaveInDevice that reports to the log shared by all of them.
 */
#include "tools/tapewise-bench/LoggingWaveInService.h"

#include "tools/tapewise-bench/LoggingWaveInDevice.h"

namespace tw::bench {

using wavein::MMRESULT;

LoggingWaveInService::LoggingWaveInService(std::shared_ptr<wavein::WaveInService> inner,
                                           RestartLog* log)
    : inner_(std::move(inner)), log_(log) {}

std::uint32_t LoggingWaveInService::DeviceCount() { return inner_->DeviceCount(); }

MMRESULT LoggingWaveInService::ProductName(std::uint32_t deviceId, std::string* name) {
    return inner_->ProductName(deviceId, name);
}

MMRESULT LoggingWaveInService::Open(std::unique_ptr<wavein::WaveInDevice>* device,
                                    std::uint32_t deviceId, const wavein::WaveInFormat& format,
                                    sync::Event* event) {
    std::unique_ptr<wavein::WaveInDevice> opened;
    const MMRESULT result = inner_->Open(&opened, deviceId, format, event);
    // The inner service fills a local pointer, so on failure the caller's device pointer stays
    // untouched and just the error code goes back.
    if (result == wavein::MMSYSERR_NOERROR) {
        *device = std::make_unique<LoggingWaveInDevice>(std::move(opened), log_);
    }
    return result;
}

std::string LoggingWaveInService::ErrorText(MMRESULT result) { return inner_->ErrorText(result); }

}  // namespace tw::bench

#pragma once
// An open device of LoggingWaveInService: passes every call on to the device it wraps and
// tells the RestartLog about Stop, Start and AddBuffer (recording thread only).

#include <memory>

#include "platform/wavein/WaveIn.h"
#include "tools/tapewise-bench/RestartLog.h"

namespace tw::bench {

class LoggingWaveInDevice final : public wavein::WaveInDevice {
public:
    LoggingWaveInDevice(std::unique_ptr<wavein::WaveInDevice> inner, RestartLog* log);

    wavein::MMRESULT PrepareHeader(wavein::WAVEHDR* header) override;
    wavein::MMRESULT UnprepareHeader(wavein::WAVEHDR* header) override;
    wavein::MMRESULT AddBuffer(wavein::WAVEHDR* header) override;
    wavein::MMRESULT Start() override;
    wavein::MMRESULT Stop() override;
    wavein::MMRESULT Reset() override;
    wavein::MMRESULT Close() override;
    wavein::MMRESULT GetPositionBytes(std::uint32_t* byteCount) override;
    std::uint32_t OverrunCount() const override;

private:
    const std::unique_ptr<wavein::WaveInDevice> inner_;
    RestartLog* const log_;
};

}  // namespace tw::bench

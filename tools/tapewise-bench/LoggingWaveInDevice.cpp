/*
 * Forwards each call to the device it owns and hands back that device's answer, while Stop, Start
 * and AddBuffer also reach a borrowed RestartLog, which builds its restart times from their order.
 */
#include "tools/tapewise-bench/LoggingWaveInDevice.h"

namespace tw::bench {

using wavein::MMRESULT;
using wavein::MMSYSERR_NOERROR;

LoggingWaveInDevice::LoggingWaveInDevice(std::unique_ptr<wavein::WaveInDevice> inner,
                                         RestartLog* log)
    : inner_(std::move(inner)), log_(log) {}

MMRESULT LoggingWaveInDevice::PrepareHeader(wavein::WAVEHDR* header) {
    return inner_->PrepareHeader(header);
}
MMRESULT LoggingWaveInDevice::UnprepareHeader(wavein::WAVEHDR* header) {
    return inner_->UnprepareHeader(header);
}
MMRESULT LoggingWaveInDevice::AddBuffer(wavein::WAVEHDR* header) {
    const MMRESULT result = inner_->AddBuffer(header);
    // A refused buffer is not logged, because the log takes the first AddBuffer after a restart as
    // the end of the gap.
    if (result == MMSYSERR_NOERROR) log_->OnAddBuffer();
    return result;
}
MMRESULT LoggingWaveInDevice::Start() {
    const MMRESULT result = inner_->Start();
    // Logged after the call, so the time the device needs to start counts towards the gap.
    if (result == MMSYSERR_NOERROR) log_->OnStart();
    return result;
}
MMRESULT LoggingWaveInDevice::Stop() {
    // Logged first: the device stops recording inside the call.
    log_->OnStop();
    return inner_->Stop();
}
MMRESULT LoggingWaveInDevice::Reset() { return inner_->Reset(); }
MMRESULT LoggingWaveInDevice::Close() { return inner_->Close(); }
MMRESULT LoggingWaveInDevice::GetPositionBytes(std::uint32_t* byteCount) {
    return inner_->GetPositionBytes(byteCount);
}
std::uint32_t LoggingWaveInDevice::OverrunCount() const { return inner_->OverrunCount(); }

}  // namespace tw::bench

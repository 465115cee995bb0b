#pragma once
// One open ALSA capture PCM. Its capture thread waits in poll() on the PCM and a wake-up
// descriptor, reads one period at a time into memory of its own (sized at open) and moves it
// into the queued buffers; it reads only while a buffer is queued, so ALSA's own buffer
// bridges short gaps, and it recovers overruns with snd_pcm_recover. A read or start that
// cannot be recovered fails the device for good: the queued buffers come back with what they
// hold and the next AddBuffer or Start fails with MMSYSERR_NODRIVER. It allocates nothing
// after the open (but the failure's text) and holds the queue lock only to copy one period.

#include <alsa/asoundlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/sync/Thread.h"
#include "platform/wavein/QueuedWaveInDevice.h"

namespace tw::wavein {

class AlsaWaveInDevice final : public QueuedWaveInDevice {
public:
    // Opens `pcmName` (through `config` when given) and starts the capture thread.
    static MMRESULT Open(const std::string& pcmName, snd_config_t* config,
                         const WaveInFormat& format, sync::Event* event,
                         std::unique_ptr<WaveInDevice>* device);

    ~AlsaWaveInDevice() override;

    MMRESULT Close() override;
    std::uint32_t OverrunCount() const override {
        return overruns_.load(std::memory_order_relaxed);
    }
    // The capture thread follows the given nice value.
    void SetCapturePriority(int nice) override;

private:
    struct PcmCloser {
        void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
    };
    using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

    AlsaWaveInDevice(std::string pcmName, PcmHandle pcm, int wakeFd, snd_pcm_uframes_t periodFrames,
                     const WaveInFormat& format, sync::Event* event);

    // A read or start that no recovery helps (the device was unplugged): the device fails
    // for good, so that the recorder hears of it at its next buffer.
    void FailForGood(const char* what, int alsaError);

    void Wake() override;
    void CaptureLoop();
    void EndThread();

    const std::string pcmName_;
    PcmHandle pcm_;     // used by the capture thread only, once it runs
    const int wakeFd_;  // eventfd: the caller writes, the capture thread reads
    const snd_pcm_uframes_t periodFrames_;
    std::vector<std::uint8_t> period_;  // capture thread only
    std::vector<pollfd> pollFds_;       // capture thread only
    // Written by the caller at Close, read by the capture thread at every wake-up.
    std::atomic<bool> quit_{false};
    // Written by the capture thread, read by anyone for diagnostics.
    std::atomic<std::uint32_t> overruns_{0};
    sync::Thread thread_;
};

}  // namespace tw::wavein

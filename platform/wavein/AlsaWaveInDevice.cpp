#include "platform/wavein/AlsaWaveInDevice.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/sync/Event.h"
#include "platform/sync/Priority.h"

namespace tw::wavein {
namespace {

snd_pcm_format_t SampleFormat(std::uint16_t bitsPerSample) {
    switch (bitsPerSample) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        case 32:
            return SND_PCM_FORMAT_S32_LE;
        default:
            return SND_PCM_FORMAT_UNKNOWN;
    }
}

struct HwParamsDeleter {
    void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
struct SwParamsDeleter {
    void operator()(snd_pcm_sw_params_t* p) const { snd_pcm_sw_params_free(p); }
};

}  // namespace

MMRESULT AlsaWaveInDevice::Open(const std::string& pcmName, snd_config_t* config,
                                const WaveInFormat& format, sync::Event* event,
                                std::unique_ptr<WaveInDevice>* device) {
    if (!device || !event) return MMSYSERR_INVALPARAM;
    if (CheckPcmFormat(format) != MMSYSERR_NOERROR) {
        SetLastFailure(WAVERR_BADFORMAT, "Capture format " + FormatText(format) +
                                             " is not an uncompressed PCM format.");
        return WAVERR_BADFORMAT;
    }
    snd_pcm_t* raw = nullptr;
    int err = config
                  ? snd_pcm_open_lconf(&raw, pcmName.c_str(), SND_PCM_STREAM_CAPTURE,
                                       SND_PCM_NONBLOCK, config)
                  : snd_pcm_open(&raw, pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        const MMRESULT result = err == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_BADDEVICEID;
        SetLastFailure(
            result, "Could not open capture device '" + pcmName + "' (" + snd_strerror(err) + ")");
        return result;
    }
    PcmHandle pcm(raw);

    snd_pcm_hw_params_t* hwRaw = nullptr;
    if (snd_pcm_hw_params_malloc(&hwRaw) < 0) return MMSYSERR_NOMEM;
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsDeleter> hw(hwRaw);
    auto formatFailure = [&](int code) {
        SetLastFailure(WAVERR_BADFORMAT, "Capture device '" + pcmName + "' cannot record " +
                                             FormatText(format) + " (" + snd_strerror(code) + ")");
        return WAVERR_BADFORMAT;
    };
    if ((err = snd_pcm_hw_params_any(pcm.get(), hw.get())) < 0) return formatFailure(err);
    if ((err = snd_pcm_hw_params_set_access(pcm.get(), hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED)) <
        0)
        return formatFailure(err);
    if ((err = snd_pcm_hw_params_set_format(pcm.get(), hw.get(),
                                            SampleFormat(format.bitsPerSample))) < 0)
        return formatFailure(err);
    if ((err = snd_pcm_hw_params_set_channels(pcm.get(), hw.get(), format.channels)) < 0)
        return formatFailure(err);
    if ((err = snd_pcm_hw_params_set_rate(pcm.get(), hw.get(), format.sampleRate, 0)) < 0)
        return formatFailure(err);
    // Half a second of ALSA buffer in periods of 50 ms: the capture thread wakes 20 times a
    // second and can be late by several periods before anything overruns.
    unsigned bufferUs = 500000;
    unsigned periodUs = 50000;
    snd_pcm_hw_params_set_buffer_time_near(pcm.get(), hw.get(), &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm.get(), hw.get(), &periodUs, nullptr);
    if ((err = snd_pcm_hw_params(pcm.get(), hw.get())) < 0) return formatFailure(err);
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_hw_params_get_period_size(hw.get(), &periodFrames, nullptr);
    if (periodFrames == 0) periodFrames = std::max<snd_pcm_uframes_t>(1, format.sampleRate / 20);

    snd_pcm_sw_params_t* swRaw = nullptr;
    if (snd_pcm_sw_params_malloc(&swRaw) < 0) return MMSYSERR_NOMEM;
    std::unique_ptr<snd_pcm_sw_params_t, SwParamsDeleter> sw(swRaw);
    snd_pcm_sw_params_current(pcm.get(), sw.get());
    snd_pcm_sw_params_set_avail_min(pcm.get(), sw.get(), periodFrames);
    snd_pcm_uframes_t boundary = 0;
    snd_pcm_sw_params_get_boundary(sw.get(), &boundary);
    snd_pcm_sw_params_set_start_threshold(pcm.get(), sw.get(), boundary);  // we start it
    if ((err = snd_pcm_sw_params(pcm.get(), sw.get())) < 0) {
        SetLastFailure(MMSYSERR_ERROR, "Could not set up capture device '" + pcmName + "' (" +
                                           snd_strerror(err) + ")");
        return MMSYSERR_ERROR;
    }

    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        SetLastFailure(MMSYSERR_NOMEM, std::string("Could not create a wake-up descriptor (") +
                                           std::strerror(errno) + ")");
        return MMSYSERR_NOMEM;
    }
    std::unique_ptr<AlsaWaveInDevice> opened(
        new AlsaWaveInDevice(pcmName, std::move(pcm), wakeFd, periodFrames, format, event));
    if (!opened->thread_.Create([dev = opened.get()] { dev->CaptureLoop(); })) {
        SetLastFailure(MMSYSERR_NOMEM, "Could not start the capture thread.");
        return MMSYSERR_NOMEM;
    }
    ClearLastFailure();
    event->Set();
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

// period_ holds one period in bytes: 2205 frames of 4 bytes make 8820. pollFds_ has the wake-up
// descriptor in slot 0 and the PCM's descriptors after it. Its size is taken from pcm_, and
// members are initialised in declaration order, so pcm_ must be declared before pollFds_.
AlsaWaveInDevice::AlsaWaveInDevice(std::string pcmName, PcmHandle pcm, int wakeFd,
                                   snd_pcm_uframes_t periodFrames, const WaveInFormat& format,
                                   sync::Event* event)
    : QueuedWaveInDevice(format, event),
      pcmName_(std::move(pcmName)),
      pcm_(std::move(pcm)),
      wakeFd_(wakeFd),
      periodFrames_(periodFrames),
      period_(periodFrames * format.blockAlign),
      pollFds_(1 + std::max(0, snd_pcm_poll_descriptors_count(pcm_.get()))) {}

AlsaWaveInDevice::~AlsaWaveInDevice() {
    if (!IsClosed()) {
        Reset();
        Close();
    }
    // Needed even after Close, which can return early with the thread still running. When the
    // thread has already ended, Join and the reset below have nothing to do. wakeFd_ goes last
    // because EndThread writes to it.
    EndThread();
    pcm_.reset();
    close(wakeFd_);
}

MMRESULT AlsaWaveInDevice::Close() {
    const MMRESULT result = CloseQueue();
    // A refused close changes nothing here: the thread and the PCM carry on.
    if (result != MMSYSERR_NOERROR) return result;
    EndThread();
    pcm_.reset();
    return MMSYSERR_NOERROR;
}

void AlsaWaveInDevice::SetCapturePriority(int nice) {
    const pid_t id = thread_.Id();
    if (id != 0 && sync::ThreadNice(id) != nice) sync::SetThreadNice(id, nice);
}

void AlsaWaveInDevice::EndThread() {
    // Set before the wake-up, so that a loop roused from poll finds the flag. Must not run on the
    // capture thread, which would then join itself.
    quit_.store(true, std::memory_order_release);
    Wake();
    thread_.Join();
}

void AlsaWaveInDevice::Wake() {
    // The eventfd adds up what is written and stays readable until it is read, so a wake-up sent
    // before the loop reaches poll is not lost.
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the descriptor readable.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void AlsaWaveInDevice::FailForGood(const char* what, int alsaError) {
    QueuedWaveInDevice::FailForGood(MMSYSERR_NODRIVER, "Capture device '" + pcmName_ + "' " + what +
                                                           " (" + snd_strerror(alsaError) + ")");
}

void AlsaWaveInDevice::CaptureLoop() {
    pthread_setname_np(pthread_self(), "tw-capture");  // for top -H and the tests
    snd_pcm_t* pcm = pcm_.get();
    const std::uint32_t frameBytes = format_.blockAlign;
    const int pcmFdCount = static_cast<int>(pollFds_.size()) - 1;
    std::uint64_t seenGeneration = 0;
    bool capturing = false;
    bool startFailed = false;  // no retry until the next Start, Stop or Reset
    while (!quit_.load(std::memory_order_acquire)) {
        const RunState state = Snapshot();
        if (state.closed) break;
        if (state.generation != seenGeneration) {
            // Stopped or reset: what ALSA still holds belongs to the old run.
            if (capturing) snd_pcm_drop(pcm);
            capturing = false;
            startFailed = false;
            seenGeneration = state.generation;
        }
        if (state.running && !capturing && !startFailed) {
            snd_pcm_prepare(pcm);
            if (const int err = snd_pcm_start(pcm); err == 0) {
                capturing = true;
            } else {
                startFailed = true;
                FailForGood("could not be started", err);
                continue;
            }
        }
        const bool readPcm = capturing && state.headSpace > 0;
        pollFds_[0] = pollfd{wakeFd_, POLLIN, 0};
        int count = 1;
        if (readPcm && pcmFdCount > 0) {
            count += snd_pcm_poll_descriptors(pcm, &pollFds_[1], static_cast<unsigned>(pcmFdCount));
        }
        if (poll(pollFds_.data(), static_cast<nfds_t>(count), -1) < 0) continue;  // EINTR
        if (pollFds_[0].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
        }
        if (!readPcm) continue;
        unsigned short events = 0;
        if (count > 1) {
            snd_pcm_poll_descriptors_revents(pcm, &pollFds_[1], static_cast<unsigned>(count - 1),
                                             &events);
        } else {
            events = POLLIN;
        }
        if (!(events & (POLLIN | POLLERR))) continue;
        // Never read more than the buffer being filled can take: what ALSA keeps waits for
        // the next buffer instead of being dropped.
        const snd_pcm_uframes_t room = std::max<snd_pcm_uframes_t>(1, state.headSpace / frameBytes);
        const snd_pcm_sframes_t frames =
            snd_pcm_readi(pcm, period_.data(), std::min(periodFrames_, room));
        if (frames == -EAGAIN) continue;
        if (frames < 0) {
            int err = snd_pcm_recover(pcm, static_cast<int>(frames), 1);
            if (err == 0) err = snd_pcm_start(pcm);
            if (err == 0) {
                overruns_.fetch_add(1, std::memory_order_relaxed);
            } else {
                snd_pcm_drop(pcm);
                capturing = false;
                startFailed = true;
                FailForGood("stopped working", static_cast<int>(frames));
            }
            continue;
        }
        Deliver(period_.data(), static_cast<std::uint32_t>(frames) * frameBytes, state.generation);
    }
    if (capturing) snd_pcm_drop(pcm);
}

}  // namespace tw::wavein

/*
 * Records one source through a libpulse stream and moves its data into the buffers queued in the
 * base class. Open connects the session and then a corked stream. After that, the read callback on
 * the loop's thread and Wake from other threads both end in PumpLocked, which corks or uncorks the
 * stream to follow the run state and passes fragments to Deliver. The loop's lock guards the
 * stream and the pump's own fields. A generation number tells data of an earlier run from that of
 * the present one.
 */
#include "platform/wavein/PulseWaveInDevice.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/sync/Event.h"
#include "platform/sync/Priority.h"

namespace tw::wavein {
namespace {

// The 24-bit format is the packed one, three bytes a sample. Other depths give PA_SAMPLE_INVALID,
// which ConnectLocked refuses through pa_sample_spec_valid.
pa_sample_format_t SampleFormat(std::uint16_t bitsPerSample) {
    switch (bitsPerSample) {
        case 8:
            return PA_SAMPLE_U8;
        case 16:
            return PA_SAMPLE_S16LE;
        case 24:
            return PA_SAMPLE_S24LE;
        case 32:
            return PA_SAMPLE_S32LE;
        default:
            return PA_SAMPLE_INVALID;
    }
}

}  // namespace

MMRESULT PulseWaveInDevice::Open(const std::string& sourceName, const std::string& description,
                                 const WaveInFormat& format, sync::Event* event,
                                 std::unique_ptr<WaveInDevice>* device) {
    if (!device || !event) return MMSYSERR_INVALPARAM;
    if (CheckPcmFormat(format) != MMSYSERR_NOERROR) {
        SetLastFailure(WAVERR_BADFORMAT, "Capture format " + FormatText(format) +
                                             " is not an uncompressed PCM format.");
        return WAVERR_BADFORMAT;
    }
    std::unique_ptr<PulseWaveInDevice> opened(
        new PulseWaveInDevice(sourceName, description, format, event));
    std::string error;
    if (!opened->session_.Connect("Tapewise", &error, "tw-capture")) {
        SetLastFailure(MMSYSERR_NODRIVER, error);
        return MMSYSERR_NODRIVER;
    }
    opened->session_.Lock();
    const MMRESULT result = opened->ConnectLocked();
    opened->session_.Unlock();
    if (result != MMSYSERR_NOERROR) return result;
    // Until this is set, StreamState reports no failure and the destructor skips Reset and Close,
    // so a failed open is told by its result alone.
    opened->open_ = true;
    ClearLastFailure();
    // Set once for the open itself, so a wake-up on this event does not prove that a buffer was
    // filled.
    event->Set();
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

// The silence block holds whole frames: with 6-byte frames, 16384 is rounded down to 16380, and a
// frame larger than 16384 still gets one. Unsigned 8-bit samples are silent at 0x80, the others at
// zero. bridgeBytes_ is one second of audio. The division needs a blockAlign above zero.
PulseWaveInDevice::PulseWaveInDevice(std::string sourceName, std::string description,
                                     const WaveInFormat& format, sync::Event* event)
    : QueuedWaveInDevice(format, event),
      sourceName_(std::move(sourceName)),
      description_(std::move(description)),
      silence_(
          std::max<std::size_t>(format.blockAlign, 16384 / format.blockAlign * format.blockAlign),
          format.bitsPerSample == 8 ? 0x80 : 0x00),
      bridgeBytes_(format.avgBytesPerSec) {}

PulseWaveInDevice::~PulseWaveInDevice() {
    if (open_ && !IsClosed()) {
        Reset();
        Close();
    }
    // Needed even when Close was skipped or refused: the stream's callbacks point at this object
    // and must be gone before its members are. After a successful Close it finds no stream and
    // does nothing.
    if (session_.Loop()) {
        session_.Lock();
        DisconnectLocked();
        session_.Unlock();
    }
}

MMRESULT PulseWaveInDevice::Close() {
    const MMRESULT result = CloseQueue();
    // A refusal leaves the stream connected.
    if (result != MMSYSERR_NOERROR) return result;
    session_.Lock();
    DisconnectLocked();
    session_.Unlock();
    return MMSYSERR_NOERROR;
}

void PulseWaveInDevice::SetCapturePriority(int nice) {
    const pid_t id = session_.LoopThreadId();
    if (id != 0 && sync::ThreadNice(id) != nice) sync::SetThreadNice(id, nice);
}

// When the default source was opened, both given names are empty, and the name the server reported
// is used once it is known.
std::string PulseWaveInDevice::Shown() const {
    if (!description_.empty()) return description_;
    if (!sourceName_.empty()) return sourceName_;
    return actualName_.empty() ? std::string("default") : actualName_;
}

// Called with the loop locked; the wait inside releases the lock, so callbacks run meanwhile.
MMRESULT PulseWaveInDevice::ConnectLocked() {
    pa_sample_spec spec;
    spec.format = SampleFormat(format_.bitsPerSample);
    spec.rate = format_.sampleRate;
    // Without the limit, 258 channels would be narrowed to 2 and pass as valid; the test below
    // also looks at the full count.
    spec.channels = static_cast<std::uint8_t>(std::min<std::uint16_t>(format_.channels, 255));
    if (format_.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec)) {
        SetLastFailure(WAVERR_BADFORMAT,
                       "The sound server cannot record " + FormatText(format_) + ".");
        return WAVERR_BADFORMAT;
    }
    pa_channel_map map;
    // Extending fills up with auxiliary channels where the default layout has no map for this
    // count.
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(session_.Context(), "Recording", &spec, &map);
    if (!stream_) {
        SetLastFailure(WAVERR_BADFORMAT, "The sound server cannot record " + FormatText(format_) +
                                             " (" + session_.LastError() + ").");
        return WAVERR_BADFORMAT;
    }
    pa_stream_set_state_callback(stream_, &PulseWaveInDevice::StreamState, this);
    pa_stream_set_read_callback(stream_, &PulseWaveInDevice::StreamRead, this);
    // The value -1 leaves a field to the server; tlength, prebuf and minreq matter for playback
    // only. At 48000 Hz, 16-bit stereo, the fragment size comes to 9600 bytes.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    // Fragments of 50 ms: the data arrives 20 times a second.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(50000, &spec));
    // Corked, the stream sends nothing before the first start. DONT_MOVE ties it to its source, so
    // that losing the source ends the stream, which StreamState reports, instead of going on with
    // another input.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, sourceName_.empty() ? nullptr : sourceName_.c_str(),
                                 &attr, flags) == 0) {
        session_.WaitUntil(
            [this] {
                const pa_stream_state_t state = pa_stream_get_state(stream_);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            PulseSession::kAnswerMs);
    }
    // Covers the timeout as well: a stream that is still being created is not ready either.
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        if (const char* name = pa_stream_get_device_name(stream_)) actualName_ = name;
        return MMSYSERR_NOERROR;
    }
    // The code and its text are read before the disconnect, as further libpulse calls may replace
    // the context's last error.
    const int code = pa_context_errno(session_.Context());
    const std::string reason = session_.LastError();
    DisconnectLocked();
    MMRESULT result = MMSYSERR_NODRIVER;
    std::string text;
    if (code == PA_ERR_NOENTITY) {
        result = MMSYSERR_BADDEVICEID;
        text = "The audio input '" + Shown() + "' is not connected.";
    } else if (code == PA_ERR_NOTSUPPORTED || code == PA_ERR_INVALID) {
        result = WAVERR_BADFORMAT;
        text = "The audio input '" + Shown() + "' cannot record " + FormatText(format_) + " (" +
               reason + ").";
    } else {
        text = "The sound server did not open the audio input '" + Shown() + "' (" + reason + ").";
    }
    SetLastFailure(result, text);
    return result;
}

// May be called repeatedly. The callbacks are removed first, so that our own disconnect does not
// reach StreamState as a lost device.
void PulseWaveInDevice::DisconnectLocked() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseWaveInDevice::StreamState(pa_stream* stream, void* self) {
    auto* device = static_cast<PulseWaveInDevice*>(self);
    // Signalled for each change, before any return, because ConnectLocked waits for it.
    device->session_.Signal();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!device->open_ || device->failed_ ||
        (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)) {
        return;
    }
    // Set before the call, so that the failure is reported once and a pump started from within it
    // returns at once.
    device->failed_ = true;
    device->FailForGood(MMSYSERR_NODRIVER, "The audio input '" + device->Shown() +
                                               "' is no longer available (" +
                                               device->session_.LastError() + ").");
}

void PulseWaveInDevice::StreamRead(pa_stream*, std::size_t, void* self) {
    static_cast<PulseWaveInDevice*>(self)->PumpLocked();
}

void PulseWaveInDevice::Wake() {
    // A callback already runs with the loop locked, and libpulse forbids taking the lock on the
    // loop's own thread.
    if (session_.InLoopThread()) {
        PumpLocked();
        return;
    }
    if (!session_.Loop()) return;
    session_.Lock();
    PumpLocked();
    session_.Unlock();
}

// False when nothing is left, which ends the callers' loops. A hole has a size but no data and is
// dropped like any fragment. The offset is cleared because a partly delivered fragment goes as a
// whole.
bool PulseWaveInDevice::DropFragmentLocked() {
    const void* data = nullptr;
    std::size_t size = 0;
    fragmentUsed_ = 0;
    // libpulse drops only a fragment that was peeked.
    return pa_stream_peek(stream_, &data, &size) == 0 && size > 0 && pa_stream_drop(stream_) == 0;
}

void PulseWaveInDevice::DiscardReadableLocked() {
    while (DropFragmentLocked()) {
    }
}

void PulseWaveInDevice::PumpLocked() {
    if (!stream_ || failed_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    RunState state = Snapshot();
    if (state.closed) return;
    if (state.generation != seenGeneration_) {
        // Stopped or reset: what libpulse still holds belongs to the old run.
        DiscardReadableLocked();
        seenGeneration_ = state.generation;
        dropping_ = false;
    }
    // Equal values mean a mismatch: running while corked, or stopped while uncorked. When they
    // differ, the stream already follows the run state and no request is sent.
    if (state.running == corked_) {
        corked_ = !state.running;
        // The reply is not awaited, since this may be the loop's thread, which cannot wait for
        // itself.
        if (pa_operation* op = pa_stream_cork(stream_, corked_ ? 1 : 0, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
    if (!state.running) {
        DiscardReadableLocked();  // what was on its way before the cork
        return;
    }
    while (state.headSpace > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(stream_, &data, &size) < 0 || size == 0) break;
        if (fragmentUsed_ >= size) {
            pa_stream_drop(stream_);
            fragmentUsed_ = 0;
            continue;
        }
        // Peeking returns the same fragment until it is dropped, so fragmentUsed_ remembers how
        // far it was delivered. If 4000 of 9600 bytes were taken, the next round offers 5600 from
        // byte 4000.
        std::size_t left = size - fragmentUsed_;
        const std::uint8_t* bytes;
        if (data) {
            bytes = static_cast<const std::uint8_t*>(data) + fragmentUsed_;
        } else {
            // A hole in the stream: silence keeps the recording's timing.
            bytes = silence_.data();
            // A longer hole is filled in rounds: 40000 bytes with a block of 16384 take 16384,
            // 16384 and 7232.
            left = std::min(left, silence_.size());
        }
        bool current = false;
        const std::uint32_t taken =
            Deliver(bytes, static_cast<std::uint32_t>(std::min<std::size_t>(left, UINT32_MAX)),
                    state.generation, &current);
        if (!current) return;  // stopped meanwhile; the caller wakes us again
        if (taken > 0) dropping_ = false;
        fragmentUsed_ += taken;
        if (fragmentUsed_ >= size) {
            pa_stream_drop(stream_);
            fragmentUsed_ = 0;
        }
        state = Snapshot();
        // Without this, a Deliver that takes nothing would be offered the same bytes forever.
        if (taken == 0) break;
    }
    // Nothing to record into for too long: the oldest audio goes, counted once per run.
    std::size_t readable = pa_stream_readable_size(stream_);
    // The value -1 is libpulse's error result. At 192000 bytes a second and 9600 a fragment, 20
    // fragments may wait; the 21st makes 201600, and dropping the oldest brings it back to 192000.
    while (readable != static_cast<std::size_t>(-1) && readable > bridgeBytes_) {
        if (!DropFragmentLocked()) break;
        // One gap counts once, however many fragments it costs; dropping_ is cleared when a buffer
        // takes data again or a new generation begins.
        if (!dropping_) {
            dropping_ = true;
            overruns_.fetch_add(1, std::memory_order_relaxed);
        }
        readable = pa_stream_readable_size(stream_);
    }
}

}  // namespace tw::wavein

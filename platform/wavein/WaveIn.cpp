/*
 * Checks capture formats, probes whether a device accepts one, and turns result codes into text.
 * The reason for a failure is kept beside its code: SetLastFailure stores both in a thread-local
 * record, and WaveInService::ErrorText appends the reason only when asked, on the same thread,
 * about that same code.
 */
#include "platform/wavein/WaveIn.h"

#include <memory>
#include <utility>

#include "platform/sync/Event.h"

namespace tw::wavein {
namespace {

// Code and reason are kept as a pair so that ErrorText can tell whether the reason belongs to the
// code it is asked about.
struct LastFailure {
    MMRESULT result = MMSYSERR_NOERROR;
    std::string reason;
};

// One record per thread, so no lock is needed and a failure on one thread cannot replace the
// reason another is about to show.
thread_local LastFailure lastFailure;

}  // namespace

std::string FormatText(const WaveInFormat& format) {
    return std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.bitsPerSample) +
           "-bit, " + std::to_string(format.channels) + " channel(s)";
}

MMRESULT CheckPcmFormat(const WaveInFormat& format) {
    if (format.formatTag != 1) return WAVERR_BADFORMAT;
    switch (format.bitsPerSample) {
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return WAVERR_BADFORMAT;
    }
    if (format.channels == 0 || format.sampleRate == 0) return WAVERR_BADFORMAT;
    // For 2 channels of 16 bits a frame is 2 * 16 / 8 = 4 bytes; at 44100 Hz the next check then
    // wants 176400 bytes per second. The sample sizes accepted above are whole bytes, so the
    // division is exact.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) return WAVERR_BADFORMAT;
    if (format.avgBytesPerSec != format.sampleRate * format.blockAlign) return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

bool CanRecordIn(WaveInService& service, std::uint32_t deviceId, const WaveInFormat& format) {
    if (CheckPcmFormat(format) != MMSYSERR_NOERROR) return false;
    // Declared before the device so that it is destroyed after it: the device sets this event when
    // it opens and when it closes.
    sync::Event event;
    std::unique_ptr<WaveInDevice> device;
    if (service.Open(&device, deviceId, format, &event) != MMSYSERR_NOERROR || !device)
        return false;
    device->Close();
    return true;
}

std::string WaveInResultText(MMRESULT result) {
    switch (result) {
        case MMSYSERR_NOERROR:
            return "The operation completed successfully.";
        case MMSYSERR_ERROR:
            return "The audio input reported an unspecified error.";
        case MMSYSERR_BADDEVICEID:
            return "The audio input device does not exist.";
        case MMSYSERR_ALLOCATED:
            return "The audio input device is already in use.";
        case MMSYSERR_INVALHANDLE:
            return "The audio input device is not open.";
        case MMSYSERR_NODRIVER:
            return "No audio input driver is available.";
        case MMSYSERR_NOMEM:
            return "Not enough memory for the audio input.";
        case MMSYSERR_INVALPARAM:
            return "An invalid parameter was passed to the audio input.";
        case WAVERR_BADFORMAT:
            return "The audio input device cannot record in this format.";
        case WAVERR_STILLPLAYING:
            return "The audio input still holds this buffer.";
        case WAVERR_UNPREPARED:
            return "The buffer was not prepared for the audio input.";
        default:
            return "Unknown audio input error " + std::to_string(result) + ".";
    }
}

std::string WaveInService::ErrorText(MMRESULT result) {
    std::string text = WaveInResultText(result);
    // With a reason stored for code 4, asking about code 32 gives the fixed text alone.
    if (result != MMSYSERR_NOERROR && lastFailure.result == result && !lastFailure.reason.empty()) {
        text += "\n\n" + lastFailure.reason;
    }
    return text;
}

void SetLastFailure(MMRESULT result, std::string reason) {
    lastFailure.result = result;
    lastFailure.reason = std::move(reason);
}

void ClearLastFailure() {
    lastFailure.result = MMSYSERR_NOERROR;
    lastFailure.reason.clear();
}

}  // namespace tw::wavein

#pragma once
// Wave input: the capture interface the recording thread is written against.
//
// A WaveInService lists the input devices and opens one; the WaveInDevice it returns records
// into buffers the caller queues:
//
//  * The caller prepares each header (PrepareHeader), then queues it (AddBuffer). Queued
//    buffers are filled strictly in the order they were queued. When a buffer is full, the
//    device clears WHDR_INQUEUE, sets WHDR_DONE, leaves the byte count in dwBytesRecorded and
//    sets the event given at Open. While a buffer is queued the device owns it: the caller
//    reads neither its data nor its byte count until WHDR_DONE is set.
//  * Start begins recording into the queue. Stop ends it and hands back the buffer being
//    filled, partly filled (only when it holds at least one byte), marked done; the buffers
//    behind it stay queued. Reset ends recording, hands back every queued buffer marked done
//    (with whatever each holds) and sets the byte position back to 0.
//  * The byte position counts the bytes recorded into buffers since the open or the last
//    reset, as a 32-bit count that wraps.
//  * The event is set when the device opens, each time it hands back one or more buffers, and
//    when it closes. It is never reset by the device.
//  * Close fails with WAVERR_STILLPLAYING while buffers are queued; after a successful Close
//    every further call returns MMSYSERR_INVALHANDLE. Destroying an open device closes it.
//
// Threads: one thread at a time calls a device's operations (the recording thread); the
// device's own capture thread fills buffers and sets the event. A service may be asked for
// devices and error texts from any thread.
//
// Result codes keep the numbers the program's reports are written against.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tw::sync {
class Event;
}

namespace tw::wavein {

using MMRESULT = std::uint32_t;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// The device id that lets the system choose the input ("default").
inline constexpr std::uint32_t kWaveMapper = 0xFFFFFFFFu;

// Header flags.
inline constexpr std::uint32_t WHDR_DONE = 0x01;
inline constexpr std::uint32_t WHDR_PREPARED = 0x02;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x10;

// One buffer. lpData, dwBufferLength and dwUser belong to the caller; dwBytesRecorded and
// dwFlags are written by the device while the buffer is queued; lpNext is the device's.
struct WAVEHDR {
    std::uint8_t* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;   // bytes
    std::uint32_t dwBytesRecorded = 0;  // bytes
    std::uintptr_t dwUser = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};

// dwFlags of a queued buffer changes on the device's thread: the caller reads it with
// HeaderFlags (acquire), and the device publishes WHDR_DONE with StoreHeaderFlags (release)
// after the final dwBytesRecorded, so a buffer seen done has its byte count in place.
inline std::uint32_t HeaderFlags(const WAVEHDR& header) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(header.dwFlags))
        .load(std::memory_order_acquire);
}
inline void StoreHeaderFlags(WAVEHDR& header, std::uint32_t flags) {
    std::atomic_ref<std::uint32_t>(header.dwFlags).store(flags, std::memory_order_release);
}

// An uncompressed PCM format (formatTag 1). blockAlign = channels x bitsPerSample / 8 and
// avgBytesPerSec = sampleRate x blockAlign; a device rejects a record that disagrees.
struct WaveInFormat {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;  // frames per second
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;  // bytes per frame
    std::uint16_t bitsPerSample = 0;
};

// Checks the record; MMSYSERR_NOERROR or WAVERR_BADFORMAT.
MMRESULT CheckPcmFormat(const WaveInFormat& format);
// "44100 Hz, 16-bit, 2 channel(s)": the capture format in a device's messages.
std::string FormatText(const WaveInFormat& format);

class WaveInDevice {
public:
    virtual ~WaveInDevice() = default;

    // lpData must be set and dwBufferLength > 0 (else MMSYSERR_INVALPARAM).
    virtual MMRESULT PrepareHeader(WAVEHDR* header) = 0;
    // WAVERR_STILLPLAYING while queued.
    virtual MMRESULT UnprepareHeader(WAVEHDR* header) = 0;
    // WAVERR_UNPREPARED when not prepared, WAVERR_STILLPLAYING when already queued. Sets
    // dwBytesRecorded to 0 and clears WHDR_DONE.
    virtual MMRESULT AddBuffer(WAVEHDR* header) = 0;
    virtual MMRESULT Start() = 0;  // harmless when started
    virtual MMRESULT Stop() = 0;   // harmless when stopped
    virtual MMRESULT Reset() = 0;
    virtual MMRESULT Close() = 0;
    virtual MMRESULT GetPositionBytes(std::uint32_t* byteCount) = 0;

    // Pieces of audio the device itself lost since the open: each overrun (its own buffer ran
    // full while nothing was read, the process was stopped, say) counts once. Any thread; the
    // recorder adds these to its lost pieces.
    virtual std::uint32_t OverrunCount() const { return 0; }

    // The nice value the device's own capture thread (if it has one) should run at: the
    // recorder gives it its own, so that the capture is not behind the thread it feeds. Called
    // by the caller's thread whenever that may have changed; cheap when nothing changes.
    virtual void SetCapturePriority(int nice) { (void)nice; }
};

class WaveInService {
public:
    virtual ~WaveInService() = default;

    virtual std::uint32_t DeviceCount() = 0;
    // MMSYSERR_BADDEVICEID for an id >= DeviceCount().
    virtual MMRESULT ProductName(std::uint32_t deviceId, std::string* name) = 0;
    // A name for the device that stays the same when other devices come and go (the sound
    // server's source name, ALSA's card and device); what a chosen device is kept by. By
    // default the product name. MMSYSERR_BADDEVICEID for an id >= DeviceCount().
    virtual MMRESULT DeviceKey(std::uint32_t deviceId, std::string* key) {
        return ProductName(deviceId, key);
    }

    // Opens device `deviceId` (or kWaveMapper) for recording in `format`. On success *device
    // is the open device and `event` has been set once; the event must outlive the device.
    virtual MMRESULT Open(std::unique_ptr<WaveInDevice>* device, std::uint32_t deviceId,
                          const WaveInFormat& format, sync::Event* event) = 0;

    // The text for a result code. When the last failed call made on the calling thread gave
    // this code, the text ends with the system's reason for it.
    virtual std::string ErrorText(MMRESULT result);
};

// Whether device `deviceId` (or kWaveMapper) records in `format`: it is opened and closed
// again at once. For the format list's "only supported for recording"; never while the
// device records.
bool CanRecordIn(WaveInService& service, std::uint32_t deviceId, const WaveInFormat& format);

// The fixed text of a result code, without any reason.
std::string WaveInResultText(MMRESULT result);

// The reason kept for the calling thread's last failure (set by implementations).
void SetLastFailure(MMRESULT result, std::string reason);
void ClearLastFailure();

}  // namespace tw::wavein

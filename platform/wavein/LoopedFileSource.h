#pragma once
// The sample data of the test input's file source, read from the file as it is needed and
// looped: a WAV file (its data chunk, which must be PCM of the recorded format) or a raw
// 16-bit file. Only the header is read at the open; the samples come with each chunk the
// generator makes, as from a device, so a long file costs no more to start than a short one;
// they are read ahead in pieces of kReadAheadBytes, so that the chunks of 10 ms cost no
// system call each. Used by the generator thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/wavein/WaveIn.h"

namespace tw::wavein {

class LoopedFileSource {
public:
    // Opens `path` for `format`; on a failure the reason is the calling thread's last
    // failure (MMSYSERR_BADDEVICEID: the file cannot be opened; WAVERR_BADFORMAT: its format
    // is not the recorded one, or it holds no samples).
    static MMRESULT Open(const std::string& path, const WaveInFormat& format,
                         std::unique_ptr<LoopedFileSource>* source);

    LoopedFileSource(const LoopedFileSource&) = delete;
    LoopedFileSource& operator=(const LoopedFileSource&) = delete;
    ~LoopedFileSource();

    // Fills `out` with byteCount bytes of the looped data from stream offset `offset`. False
    // when the file can no longer be read (its errno in *error; 0 when it became shorter).
    bool Read(std::uint64_t offset, std::uint8_t* out, std::uint32_t byteCount, int* error);

    std::uint64_t DataBytes() const { return dataBytes_; }

    static constexpr std::uint32_t kReadAheadBytes = 256 * 1024;

private:
    LoopedFileSource(int fd, std::uint64_t dataStart, std::uint64_t dataBytes);

    const int fd_;
    const std::uint64_t dataStart_;           // file offset of the first sample
    const std::uint64_t dataBytes_;           // whole sample frames, > 0
    std::unique_ptr<std::uint8_t[]> window_;  // data [windowStart_, + windowBytes_)
    std::uint64_t windowStart_ = 0;
    std::uint32_t windowBytes_ = 0;
};

}  // namespace tw::wavein

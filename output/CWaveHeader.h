#pragma once
// Writes and rewrites the RIFF/WAVE header of a WAV output file:
//
//   "RIFF" riffSize "WAVE" "fmt " F <format record, F = 18 + cbSize bytes>
//   "fact" 4 sampleCount "data" dataSize <audio data>   [LIST/INFO at the end of a recording]
//
// The header is derived from the format record and the file size only: every byte behind the
// header (40 + F bytes) counts as audio data. The INFO list starts on an even offset, as RIFF
// readers expect: behind audio data of odd length one zero pad byte comes first, counted in
// riffSize but not in dataSize. (A format record of odd length gets no pad byte: its record
// is stored as it is; no codec here makes one.)
//
// Sizes beyond 32 bits: while the file is larger than a 32-bit field can describe, riffSize and
// dataSize hold 0xFFFFFFFF and sampleCount saturates at 0xFFFFFFFF, which readers take as "the
// data runs to the end of the file". Wrapping them to their low 32 bits would make the header
// claim a short file and hide most of a long recording. Such a file gets no INFO list either:
// behind data of unknown length a reader would play the list as audio.
//
// Used by COutputFile on its owner's thread only.

#include <cstdint>
#include <string>

#include "formats/WaveFormat.h"

namespace tw::files {
class File;
}

namespace tw {

class CWaveHeader {
public:
    static constexpr std::uint32_t kSaturated = 0xFFFFFFFFu;

    // The sizes a header gets for a file of `fileByteCount` bytes (the INFO list not counted),
    // and, with `withInfoList`, a list of `listSize` bytes (without its 8-byte chunk head)
    // appended behind the data and its pad byte.
    struct Sizes {
        std::uint32_t riffSize = 0;
        std::uint32_t dataSize = 0;
        std::uint32_t sampleCount = 0;
    };
    static Sizes ComputeSizes(const WAVEFORMATEX& format, std::uint64_t fileByteCount,
                              bool withInfoList, std::uint32_t listSize);

    // The pad byte behind data of this length: 1 when it is odd.
    static std::uint32_t PadBytes(std::uint64_t dataByteCount);

    // Length of the header for this format: 40 + 18 + cbSize.
    static std::uint32_t HeaderSize(const WAVEFORMATEX& format);

    // The INFO list as appended at the end of a recording: "LIST" listSize "INFO" "ICRD" ...
    // `creationDate` is the "%Y.%m.%d %H:%M:%S" text, `software` the program name and version.
    static std::string BuildInfoList(const std::string& creationDate, const std::string& software);

    // Stores the size and the format, then writes the header at offset 0 for a file of
    // `fileByteCount` bytes and leaves the position behind the header. With `withInfo` the INFO
    // list (creation date now, "Tapewise 1.51") is first appended at the end of the file.
    // False when there is no format, no open file, nAvgBytesPerSec is 0 or cbSize is beyond the
    // record (nothing written; LastErrorCode() EINVAL or EBADF) or when a write failed
    // (LastErrorCode() the errno of the first failing step).
    // A failed INFO append is cut off again and the header is still brought up to date without
    // the list, so the file stays readable up to its last byte of audio.
    bool Write(files::File* file, std::uint64_t fileByteCount, const WAVEFORMATEX_EXT* format,
               bool withInfo);

    int LastErrorCode() const { return lastError_; }
    std::uint64_t FileSize() const { return fileSize_; }

private:
    const WAVEFORMATEX_EXT* format_ = nullptr;  // not owned
    std::uint64_t fileSize_ = 0;
    int lastError_ = 0;
};

}  // namespace tw

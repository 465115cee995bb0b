/*
 * Serves the samples of a WAV or raw file as an endless byte stream. Open finds where the sample
 * data starts and how long it is, and passes the descriptor with both numbers to the object, which
 * owns the descriptor from then on. Read maps a stream offset onto the data modulo its length and
 * copies out of a read-ahead window, refilling the window when the offset falls outside it. Read
 * changes the window without a lock, so an object serves one thread at a time.
 */
#include "platform/wavein/LoopedFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tw::wavein {
namespace {

// The top byte is widened to unsigned before its shift, because shifting an int by 24 could reach
// the sign bit. Bytes 10 27 00 00 (hex) give 10000.
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads up to n bytes at `offset`; the count read, or -1 with errno.
long ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    // pread may return less than asked, so the loop goes on until n bytes are there. The end of
    // the file ends it early, and callers notice that by comparing the count with what they asked
    // for.
    while (done < n) {
        const ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

}  // namespace

MMRESULT LoopedFileSource::Open(const std::string& path, const WaveInFormat& format,
                                std::unique_ptr<LoopedFileSource>* source) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string problem;
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = "not a regular file";
    }
    if (!problem.empty()) {
        if (fd >= 0) ::close(fd);
        SetLastFailure(MMSYSERR_BADDEVICEID,
                       "Could not open the test input file '" + path + "' (" + problem + ")");
        return MMSYSERR_BADDEVICEID;
    }
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(status.st_size);
    // From here to the handover below, each refusal goes through this lambda, so that the
    // descriptor is closed and the reason recorded together.
    auto badFormat = [&](const std::string& why) {
        ::close(fd);
        SetLastFailure(WAVERR_BADFORMAT, "Test input file '" + path + "': " + why);
        return WAVERR_BADFORMAT;
    };
    const std::uint32_t frameBytes = format.blockAlign ? format.blockAlign : 1;
    std::uint64_t dataStart = 0;
    std::uint64_t dataBytes = 0;
    std::uint8_t head[12] = {};
    if (ReadAt(fd, 0, head, sizeof head) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        bool formatSeen = false;
        bool dataSeen = false;
        std::uint64_t at = 12;
        std::uint8_t chunk[8];
        // Walks the chunks from behind the 12-byte RIFF header; each has a 4-byte id and a 4-byte
        // size before its body.
        while (at + 8 <= fileBytes && ReadAt(fd, at, chunk, 8) == 8) {
            const std::uint32_t size = Le32(chunk + 4);
            const std::uint64_t available = fileBytes - (at + 8);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                std::uint8_t body[16];
                if (size < 16 || available < 16 || ReadAt(fd, at + 8, body, 16) != 16)
                    return badFormat("its fmt chunk is too short");
                // In the fmt body, the format tag is at 0 (1 is plain PCM), the channels at 2, the
                // rate at 4 and the bits per sample at 14.
                if (Le16(body) != 1 || Le16(body + 2) != format.channels ||
                    Le32(body + 4) != format.sampleRate ||
                    Le16(body + 14) != format.bitsPerSample) {
                    return badFormat("its format is not the one being recorded");
                }
                formatSeen = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!formatSeen) return badFormat("its data comes before its format");
                // A data size larger than the file is cut to what is there, then to whole frames:
                // 1003 bytes with 4-byte frames give 1000.
                const std::uint64_t n = std::min<std::uint64_t>(size, available);
                dataStart = at + 8;
                dataBytes = n - n % frameBytes;
                dataSeen = true;
                break;
            }
            // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
            // The 64-bit sum cannot wrap for a size near 4 GB.
            at += 8 + static_cast<std::uint64_t>(size) + (size & 1);
        }
        if (!dataSeen) dataBytes = 0;
    } else {
        // A raw file names no format, so its channels and rate cannot be compared; only the
        // recorded bit depth is checked.
        if (format.bitsPerSample != 16) return badFormat("raw input is 16-bit PCM");
        dataBytes = fileBytes - fileBytes % frameBytes;
    }
    // Read takes offsets modulo this length, so it must not be zero.
    if (dataBytes == 0) return badFormat("it holds no samples");
    source->reset(new LoopedFileSource(fd, dataStart, dataBytes));
    return MMSYSERR_NOERROR;
}

LoopedFileSource::LoopedFileSource(int fd, std::uint64_t dataStart, std::uint64_t dataBytes)
    : fd_(fd),
      dataStart_(dataStart),
      dataBytes_(dataBytes),
      window_(new std::uint8_t[kReadAheadBytes]) {}

LoopedFileSource::~LoopedFileSource() { ::close(fd_); }

bool LoopedFileSource::Read(std::uint64_t offset, std::uint8_t* out, std::uint32_t byteCount,
                            int* error) {
    std::uint32_t done = 0;
    while (done < byteCount) {
        // Wraps at the end of the data: with 1000 bytes, a read of 20 from offset 990 copies 10
        // bytes from 990, then 10 from 0.
        const std::uint64_t at = (offset + done) % dataBytes_;
        if (at < windowStart_ || at >= windowStart_ + windowBytes_) {
            // The next piece of the data, up to its end.
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kReadAheadBytes, dataBytes_ - at));
            const long got = ReadAt(fd_, dataStart_ + at, window_.get(), n);
            if (got < 0 || static_cast<std::size_t>(got) != n) {
                *error = got < 0 ? errno : 0;
                // The failed read may have overwritten part of the window; an empty window makes
                // the next Read load it again.
                windowBytes_ = 0;
                return false;
            }
            windowStart_ = at;
            windowBytes_ = static_cast<std::uint32_t>(n);
        }
        const auto within = static_cast<std::uint32_t>(at - windowStart_);
        const std::uint32_t n = std::min(byteCount - done, windowBytes_ - within);
        std::memcpy(out + done, window_.get() + within, n);
        done += n;
    }
    return true;
}

}  // namespace tw::wavein

#pragma once
// Shared by the output tests: a per-test temporary directory, whole-file reads, little-endian
// field access, ffprobe read-back and a small tmpfs mount for full-disk cases.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "formats/WaveFormat.h"
#include "tests/output/MarkerInstant.h"  // Instant()

namespace tw::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A tmpfs of `sizeBytes` mounted on a fresh directory; IsMounted() false when mounting is
// refused (not root, no namespace rights), in which case the caller skips.
class TmpfsMount {
public:
    explicit TmpfsMount(std::uint64_t sizeBytes, bool readOnly = false);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool IsMounted() const { return mounted_; }
    const std::string& Path() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::string& Error() const { return error_; }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string error_;
};

std::vector<std::uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::string TagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint64_t FileSizeOf(const std::string& path);
bool FileExists(const std::string& path);

// What ffprobe says about the first audio stream of a file.
struct ProbeResult {
    int exitCode = -1;
    std::string codecName;
    std::int64_t durationTs = -1;  // in 1/sample_rate units; -1 when ffprobe gave none
    double durationSeconds = -1;
    std::string output;
};
bool HaveFfprobe();
ProbeResult Probe(const std::string& path);

// The container's tags as ffprobe reads them ("date=...", "encoder=..." lines, sorted);
// empty when it finds none.
std::string ProbeTags(const std::string& path);

// A RIFF file walked the way a strict reader walks it: "RIFF" with the file's size - 8,
// "WAVE", then chunks one after the other, each starting on an even offset (a chunk of odd
// length is followed by a pad byte; only the last chunk of the file may end without one),
// none running past the RIFF size, nothing left over; a LIST/INFO chunk is walked the same
// way inside.
struct RiffChunk {
    std::string id;
    std::size_t dataOffset = 0;
    std::uint32_t size = 0;
};
struct RiffWalk {
    std::string problem;            // empty: every rule holds
    std::vector<RiffChunk> chunks;  // the top level, in order
    std::vector<RiffChunk> info;    // inside LIST/INFO
    const RiffChunk* Find(const std::string& id) const;
    // The text of an INFO entry without its terminating zero; empty when there is none.
    std::string InfoText(const std::vector<std::uint8_t>& bytes, const std::string& id) const;
    std::string Ids() const;  // "fmt fact data LIST(ICRD ISFT)", for messages
};
RiffWalk WalkRiff(const std::vector<std::uint8_t>& bytes);

// PCM 44100 Hz 16-bit stereo as an output format record.
WAVEFORMATEX_EXT CdFormat();

// `byteCount` bytes of a 16-bit stereo tone.
std::vector<std::uint8_t> ToneBytes(std::size_t byteCount, std::uint32_t startFrame = 0);

}  // namespace tw::test

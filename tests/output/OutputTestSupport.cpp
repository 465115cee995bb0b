/*
 * Gives the output tests scratch places to write, raw access to finished files, known input, and
 * two ways to judge a result. A test writes below a TempDir or TmpfsMount, whose destructors clear
 * up, then either reads the file into one byte vector for WalkRiff or passes its path to ffprobe.
 * WalkRiff records offsets into that vector and not the data, so InfoText must be given the same
 * bytes again. Structural faults come back as text in `problem`, not as test failures raised here.
 */
#include "tests/output/OutputTestSupport.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/RequireTools.h"

namespace tw::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tapewise-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and `pattern` holds the
    // real name only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "mkdtemp failed: %s\n", std::strerror(errno));
        std::abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor;
    // what cannot be removed is left behind.
    std::filesystem::remove_all(path_, ignored);
}

TmpfsMount::TmpfsMount(std::uint64_t sizeBytes, bool readOnly) {
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
    unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("tapewise-test", dir_.Path().c_str(), "tmpfs", flags, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        // errno is read straight after mount, before another call can change it.
        error_ = std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    // The body runs before `dir_` is destroyed, so the mount is gone from the directory when
    // TempDir removes it. MNT_DETACH works even while a file on the mount is still open.
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // A field past the end yields a conspicuous value in place of an out-of-range read. Offset 54
    // therefore needs at least 58 bytes.
    if (offset + 4 > bytes.size()) return 0xDEADBEEF;
    // The lowest byte comes first, whatever the host's order: 44 AC 00 00 in hex gives 0xAC44,
    // which is 44100.
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::string TagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // Five characters long, so it can never equal a real four-character tag.
    if (offset + 4 > bytes.size()) return "<eof>";
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat st {};
    // Zero stands for a failed stat as well as an empty file; FileExists tells them apart.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool HaveFfprobe() {
    const bool have = std::system("ffprobe -version >/dev/null 2>&1") == 0;
    // A check that would be left out for want of the tool is a failure where it must be.
    if (!have && ToolsRequired()) ADD_FAILURE() << "ffprobe is missing (TAPEWISE_REQUIRE_TOOLS=1)";
    return have;
}

ProbeResult Probe(const std::string& path) {
    ProbeResult result;
    // The path goes through the shell: quote it (test paths hold no single quotes).
    const std::string command =
        "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,duration_ts,duration "
        "-of default=noprint_wrappers=1 '" +
        path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) result.output += line;
    const int status = ::pclose(pipe);
    // A process ended by a signal has no exit code, so it gets -1, as when the pipe could not be
    // opened.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(result.output);
    std::string entry;
    while (std::getline(lines, entry)) {
        const auto eq = entry.find('=');
        // stderr is merged into the output, so message lines without '=' can turn up here.
        if (eq == std::string::npos) continue;
        const std::string key = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (key == "codec_name") result.codecName = value;
        // stoll would throw on "N/A"; skipping it keeps the default of -1.
        if (key == "duration_ts" && value != "N/A") result.durationTs = std::stoll(value);
        if (key == "duration" && value != "N/A") result.durationSeconds = std::stod(value);
    }
    return result;
}

std::string ProbeTags(const std::string& path) {
    const std::string command =
        "ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 '" + path +
        "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::string();
    std::vector<std::string> tags;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string tag = line;
        while (!tag.empty() && (tag.back() == '\n' || tag.back() == '\r')) tag.pop_back();
        // The prefix goes before sorting, so callers compare plain key=value lines.
        if (tag.rfind("TAG:", 0) == 0) tag.erase(0, 4);
        if (!tag.empty()) tags.push_back(tag);
    }
    ::pclose(pipe);
    std::sort(tags.begin(), tags.end());
    std::string out;
    for (const std::string& tag : tags) out += tag + "\n";
    return out;
}

namespace {

// Walks the chunks in [begin, end) into `chunks`; a problem text, or empty.
std::string WalkChunks(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end,
                       std::vector<RiffChunk>& chunks) {
    std::size_t at = begin;
    while (at < end) {
        if (at % 2 != 0) return "a chunk starts at the odd offset " + std::to_string(at);
        if (at + 8 > end) return "a chunk head is cut off at " + std::to_string(at);
        RiffChunk chunk;
        chunk.id = TagAt(bytes, at);
        chunk.size = U32At(bytes, at + 4);
        chunk.dataOffset = at + 8;
        // `end` is the limit of the enclosing range, so an entry inside LIST cannot reach into the
        // chunk behind it.
        if (chunk.dataOffset + chunk.size > end) {
            return "chunk '" + chunk.id + "' at " + std::to_string(at) + " declares " +
                   std::to_string(chunk.size) + " bytes, " +
                   std::to_string(end - chunk.dataOffset) + " are there";
        }
        chunks.push_back(chunk);
        // A chunk at 12 with size 18 has its data at 20 and its successor at 38. With size 17 the
        // data ends at 37, where a zero pad byte must stand.
        at = chunk.dataOffset + chunk.size;
        if (chunk.size % 2 != 0) {
            if (at == end) break;  // the last chunk may end the file without its pad byte
            if (bytes[at] != 0) return "the pad byte behind '" + chunk.id + "' is not zero";
            ++at;
        }
    }
    return at == end ? std::string() : "the chunks run past the end";
}

}  // namespace

// Searches the top level only and returns the first match. The pointer refers into `chunks`, so it
// is valid only while this RiffWalk lives and that vector is unchanged.
const RiffChunk* RiffWalk::Find(const std::string& id) const {
    for (const RiffChunk& chunk : chunks) {
        if (chunk.id == id) return &chunk;
    }
    return nullptr;
}

std::string RiffWalk::InfoText(const std::vector<std::uint8_t>& bytes,
                               const std::string& id) const {
    for (const RiffChunk& chunk : info) {
        if (chunk.id != id) continue;
        std::string text(
            bytes.begin() + static_cast<std::ptrdiff_t>(chunk.dataOffset),
            bytes.begin() + static_cast<std::ptrdiff_t>(chunk.dataOffset + chunk.size));
        // Just one zero is dropped; any before it stay in the text.
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }
    return std::string();
}

std::string RiffWalk::Ids() const {
    std::string out;
    for (const RiffChunk& chunk : chunks) {
        if (!out.empty()) out += " ";
        out += chunk.id;
        if (chunk.id == "LIST") {
            out += "(";
            for (std::size_t i = 0; i < info.size(); ++i) out += (i ? " " : "") + info[i].id;
            out += ")";
        }
    }
    return out;
}

RiffWalk WalkRiff(const std::vector<std::uint8_t>& bytes) {
    RiffWalk walk;
    if (bytes.size() < 12 || TagAt(bytes, 0) != "RIFF" || TagAt(bytes, 8) != "WAVE") {
        walk.problem = "no RIFF WAVE head";
        return walk;
    }
    // The ull makes the sum 64-bit, so a size near the 32-bit limit cannot wrap round. A file of
    // 58 bytes must declare 50.
    if (U32At(bytes, 4) + 8ull != bytes.size()) {
        walk.problem = "the RIFF size " + std::to_string(U32At(bytes, 4)) + " + 8 is not the " +
                       std::to_string(bytes.size()) + " bytes of the file";
        return walk;
    }
    walk.problem = WalkChunks(bytes, 12, bytes.size(), walk.chunks);
    if (!walk.problem.empty()) return walk;
    for (const RiffChunk& chunk : walk.chunks) {
        if (chunk.id != "LIST") continue;
        // The size is tested first, so that TagAt does not take bytes of a following chunk for the
        // list type.
        if (chunk.size < 4 || TagAt(bytes, chunk.dataOffset) != "INFO") {
            walk.problem = "a LIST chunk that is not INFO";
            return walk;
        }
        // Entries begin behind the four bytes of "INFO"; their offsets still count from the start
        // of the file.
        walk.problem =
            WalkChunks(bytes, chunk.dataOffset + 4, chunk.dataOffset + chunk.size, walk.info);
        if (!walk.problem.empty()) walk.problem = "inside LIST: " + walk.problem;
    }
    return walk;
}

WAVEFORMATEX_EXT CdFormat() {
    WAVEFORMATEX_EXT record;
    record.format = MakePcmFormat(44100, 2, 16);
    return record;
}

std::vector<std::uint8_t> ToneBytes(std::size_t byteCount, std::uint32_t startFrame) {
    std::vector<std::uint8_t> bytes(byteCount);
    // With an odd byteCount the last byte has no partner and stays zero.
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        // Both samples of a frame share one index, so left and right are equal: i = 4 and i = 6
        // both give frame 1. After a block of 400 bytes, startFrame 100 carries the tone on
        // without a jump.
        const std::uint32_t frame = startFrame + static_cast<std::uint32_t>(i / 4);
        const auto sample = static_cast<std::int16_t>(
            8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * frame / 44100.0));
        bytes[i] = static_cast<std::uint8_t>(sample & 0xff);
        bytes[i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xff);
    }
    return bytes;
}

}  // namespace tw::test

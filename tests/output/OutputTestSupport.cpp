#include "tests/output/OutputTestSupport.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "mkdtemp failed: %s\n", std::strerror(errno));
        std::abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TmpfsMount::TmpfsMount(std::uint64_t sizeBytes, bool readOnly) {
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0777";
    unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("tapewise-test", dir_.Path().c_str(), "tmpfs", flags, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        error_ = std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return 0xDEADBEEF;
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::string TagAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return "<eof>";
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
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
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(result.output);
    std::string entry;
    while (std::getline(lines, entry)) {
        const auto eq = entry.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (key == "codec_name") result.codecName = value;
        if (key == "duration_ts" && value != "N/A") result.durationTs = std::stoll(value);
        if (key == "duration" && value != "N/A") result.durationSeconds = std::stod(value);
    }
    return result;
}

WAVEFORMATEX_EXT CdFormat() {
    WAVEFORMATEX_EXT record;
    record.format = MakePcmFormat(44100, 2, 16);
    return record;
}

std::vector<std::uint8_t> ToneBytes(std::size_t byteCount, std::uint32_t startFrame) {
    std::vector<std::uint8_t> bytes(byteCount);
    for (std::size_t i = 0; i + 1 < byteCount; i += 2) {
        const std::uint32_t frame = startFrame + static_cast<std::uint32_t>(i / 4);
        const auto sample = static_cast<std::int16_t>(
            8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * frame / 44100.0));
        bytes[i] = static_cast<std::uint8_t>(sample & 0xff);
        bytes[i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xff);
    }
    return bytes;
}

}  // namespace tw::test

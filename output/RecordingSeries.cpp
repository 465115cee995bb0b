/*
 * Builds and recognises recording file names by string work alone, without touching the disk.
 * PartPattern cuts a base name into the text around the part number; PartName fills that gap and
 * PartNumbersAmong looks for the same pattern, so the two must change together.
 */
#include "output/RecordingSeries.h"

#include <algorithm>
#include <cstdio>

namespace tw {
namespace {

// Must equal the width in PartName's "%010lu"; ten digits hold the largest 32-bit number,
// 4294967295.
constexpr std::size_t kPartDigits = 10;

// The text before and after the part number of `baseName`'s parts, in its folder.
void PartPattern(const std::string& baseName, std::string& prefix, std::string& suffix) {
    std::string directory, fileName;
    SplitDirectory(baseName, directory, fileName);
    // The extension is looked for in the last path component only: a "." in a directory name
    // is not the start of an extension.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) {
        prefix = fileName + "_";
        suffix.clear();
    } else {
        prefix = fileName.substr(0, dot) + "_";
        suffix = fileName.substr(dot);
    }
}

}  // namespace

void SplitDirectory(const std::string& path, std::string& directory, std::string& fileName) {
    const std::size_t slash = path.find_last_of('/');
    // The slash stays with the directory, so directory + fileName always gives `path` back.
    directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PartName(const std::string& baseName, std::uint32_t partNumber) {
    std::string directory, fileName, prefix, suffix;
    SplitDirectory(baseName, directory, fileName);
    PartPattern(baseName, prefix, suffix);
    char number[16];
    std::snprintf(number, sizeof number, "%010lu", static_cast<unsigned long>(partNumber));
    return directory + prefix + number + suffix;
}

std::vector<std::uint32_t> PartNumbersAmong(const std::string& baseName,
                                            const std::vector<std::string>& names) {
    std::string prefix, suffix;
    PartPattern(baseName, prefix, suffix);
    std::vector<std::uint32_t> numbers;
    for (const std::string& name : names) {
        // This length test keeps the indexing below in range: for "take.wav" a part name has 5 +
        // 10 + 4 = 19 characters.
        if (name.size() != prefix.size() + kPartDigits + suffix.size()) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(prefix.size() + kPartDigits, suffix.size(), suffix) != 0) continue;
        // 64 bits, because ten digits can reach 9999999999; such values must be seen as too large,
        // not wrapped into a valid number.
        std::uint64_t number = 0;
        bool digits = true;
        for (std::size_t i = 0; i < kPartDigits && digits; ++i) {
            const char c = name[prefix.size() + i];
            digits = c >= '0' && c <= '9';
            // For a non-digit this adds a meaningless value, but `digits` is then false, which
            // ends the loop and discards the number.
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (digits && number >= 1 && number <= UINT32_MAX) {
            numbers.push_back(static_cast<std::uint32_t>(number));
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string CopyNameFor(const std::string& path, int n) {
    std::string directory, fileName;
    SplitDirectory(path, directory, fileName);
    char prefix[32];
    // The longest int takes 11 characters, so at most 23 bytes with the terminator are used.
    std::snprintf(prefix, sizeof prefix, "Copy (%i) of ", n);
    return directory + prefix + fileName;
}

}  // namespace tw

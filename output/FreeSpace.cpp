/*
 * Works out how long a recording can go on and formats that time for display. The caller carries
 * the values along: free bytes and the file size limit go into RemainingHundredths, whose result
 * goes into RemainingText. Nothing is remembered here between calls; the one lasting state is the
 * caller's flag for the extended query.
 */
#include "output/FreeSpace.h"

#include <cerrno>
#include <cstdio>

#include "platform/files/Volume.h"

namespace tw {

std::uint64_t MaxFileSizeForFileSystem(const std::string& name) {
    struct Limit {
        const char* name;
        std::uint64_t maxFileSize;
    };
    static constexpr Limit kLimits[] = {
        {"FAT", 4294967294ull},   {"FAT12", 4294967294ull}, {"FAT16", 4294967294ull},
        {"FAT32", 4294967294ull}, {"HPFS", 4294967295ull},  {"NTFS", kNoFileSizeLimit},
    };
    for (const Limit& limit : kLimits) {
        if (name == limit.name) return limit.maxFileSize;
    }
    return kNoFileSizeLimit;
}

// When the name cannot be read, the result is the largest possible value, so free space alone
// decides the minimum in RemainingHundredths.
std::uint64_t MaxFileSizeForDirectory(const std::string& directory) {
    std::string name;
    if (files::FileSystemName(directory, name) != 0) return kNoFileSizeLimit;
    return MaxFileSizeForFileSystem(name);
}

std::uint64_t QueryFreeSpace(const std::string& directory, bool& useExtendedQuery,
                             FreeSpaceQueryFn extended, FreeSpaceQueryFn plain) {
    if (extended == nullptr) extended = &files::FreeBytesForCaller;
    if (plain == nullptr) plain = &files::FreeBytesPlain;
    std::uint64_t bytes = 0;
    if (useExtendedQuery) {
        const int error = extended(directory, bytes);
        if (error == 0) return bytes;
        // Only ENOSYS leads to the plain query. After another error the flag stays true, so the
        // next call tries the extended query again.
        if (error != ENOSYS) return 0;
        useExtendedQuery = false;
    }
    return plain(directory, bytes) == 0 ? bytes : 0;
}

bool IsUsableForRemaining(const WAVEFORMATEX* format) {
    return format != nullptr && format->wFormatTag != 0 && format->nAvgBytesPerSec != 0;
}

std::uint64_t RemainingHundredths(std::uint64_t freeSpaceBytes, std::uint64_t maxFileSizeBytes,
                                  const WAVEFORMATEX* format) {
    // This 0 looks the same as a full disk, which is why RemainingText takes the usability of the
    // format separately.
    if (!IsUsableForRemaining(format)) return 0;
    const std::uint64_t limit =
        freeSpaceBytes > maxFileSizeBytes ? maxFileSizeBytes : freeSpaceBytes;
    // Dividing first drops the part second: 1000000 bytes at 176400 per second give 5, hence 500.
    return limit / format->nAvgBytesPerSec * 100;
}

// For example, 366105 is 3661 seconds and 5 hundredths, shown as "1:01:01.05".
std::string FormatHundredths(std::uint64_t hundredths) {
    const std::uint64_t seconds = hundredths / 100;
    char text[64];
    std::snprintf(text, sizeof text, "%llu:%.2u:%.2u.%.2u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60),
                  static_cast<unsigned>(hundredths % 100));
    return text;
}

// At 3600000000 hundredths, exactly 10000 hours, the text is "10000:00:00"; one second less still
// gives "9999:59:59.00".
std::string RemainingText(std::uint64_t remainingHundredths, bool usableFormat) {
    if (!usableFormat) return "?";
    std::string text = FormatHundredths(remainingHundredths);
    // Whole seconds only (see RemainingHundredths): from five-digit hours on the ".00" is
    // dropped, so that a format of few bytes per second on a disk of many terabytes (GSM 6.10
    // on 20 TB: 3418803 hours) still fits the field beside the level display.
    if (remainingHundredths / 100 / 3600 >= kHoursWithoutHundredths) text.resize(text.size() - 3);
    return text;
}

}  // namespace tw

#pragma once
// Free space, the largest file a volume's file system allows, and the remaining recording
// time that follows from them. Any thread may call these; they never fail with a message:
// a failed query means no limit, or 0 bytes free.

#include <cstdint>
#include <string>

#include "formats/WaveFormat.h"

namespace tw {

inline constexpr std::uint64_t kNoFileSizeLimit = UINT64_MAX;

// The largest file for a file-system name as platform/files names it: "FAT", "FAT12", "FAT16"
// and "FAT32" 4294967294, "HPFS" 4294967295; any other name (NTFS, ext4, ...) no limit.
// The names are compared exactly.
std::uint64_t MaxFileSizeForFileSystem(const std::string& fileSystemName);

// The limit for the volume holding `directory` (empty: the current directory); no limit when
// the file system cannot be asked.
std::uint64_t MaxFileSizeForDirectory(const std::string& directory);

// A free-space query: 0 or an errno value, bytes free in `byteCount`.
using FreeSpaceQueryFn = int (*)(const std::string& path, std::uint64_t& byteCount);

// Bytes free for the caller on the volume holding `directory` (empty: current directory).
// While `useExtendedQuery` is true the extended query answers; when it is missing (ENOSYS),
// `useExtendedQuery` becomes false for good and the plain query answers in the same call.
// Any other failure gives 0. Default queries: platform/files FreeBytesForCaller and
// FreeBytesPlain.
std::uint64_t QueryFreeSpace(const std::string& directory, bool& useExtendedQuery,
                             FreeSpaceQueryFn extended = nullptr, FreeSpaceQueryFn plain = nullptr);

// A format the remaining time can be computed for: present, wFormatTag and nAvgBytesPerSec
// not 0.
bool IsUsableForRemaining(const WAVEFORMATEX* format);

// Hundredths of a second the format could still record with `freeSpaceBytes` free and files
// limited to `maxFileSizeBytes`: (min(free, limit) / nAvgBytesPerSec) * 100; 0 for an
// unusable format.
std::uint64_t RemainingHundredths(std::uint64_t freeSpaceBytes, std::uint64_t maxFileSizeBytes,
                                  const WAVEFORMATEX* format);

// "h:mm:ss.hh" ("%li:%.2i:%.2i.%.2i"; hours not bounded at 24).
std::string FormatHundredths(std::uint64_t hundredths);

// The text of the remaining-time display: FormatHundredths, without the hundredths from
// kHoursWithoutHundredths hours on ("14029:36:41"), or "?" for an unusable format.
inline constexpr std::uint64_t kHoursWithoutHundredths = 10000;
std::string RemainingText(std::uint64_t remainingHundredths, bool usableFormat);

}  // namespace tw

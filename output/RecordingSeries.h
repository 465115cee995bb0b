#pragma once
// The names one recording is kept under: the first part, named as the recording was started,
// the numbered parts that splitting continues it in ("take.wav", "take_0000000001.wav",
// "take_0000000002.wav", ...), and the copy names a whole recording is moved aside to, which
// keep that pattern ("Copy (1) of take.wav", "Copy (1) of take_0000000001.wav", ...).
//
// Pure name arithmetic; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The name of part `partNumber` of a recording to `baseName` ("_%010lu" before the extension;
// appended when the last component has no "."). Number 0 names no part: the first
// part is `baseName`.
std::string PartName(const std::string& baseName, std::uint32_t partNumber);

// The numbers (ascending) of the parts of a recording to `baseName` that `names` (file names
// in baseName's folder, without the folder) hold.
std::vector<std::uint32_t> PartNumbersAmong(const std::string& baseName,
                                            const std::vector<std::string>& names);

// "dir/Copy (n) of name.ext" for `path` "dir/name.ext".
std::string CopyNameFor(const std::string& path, int n);

// The folder part of `path` with its trailing "/" ("" for a bare name), and the rest.
void SplitDirectory(const std::string& path, std::string& directory, std::string& fileName);

}  // namespace tw

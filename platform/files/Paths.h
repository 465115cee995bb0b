#pragma once
// Operations on paths and the texts of system error codes. Any thread may call these.
// Results are 0 or an errno value, as for File.

#include <cstdint>
#include <string>

namespace tw::files {

// True when something (file, directory, link target) exists under `path`.
bool Exists(const std::string& path);

// Renames `from` to `to` without replacing an existing `to` (EEXIST then). On a file system
// that cannot refuse to replace, falls back to a plain rename after checking that `to` is
// free.
int Move(const std::string& from, const std::string& to);

// Removes the file `path`.
int Remove(const std::string& path);

// The system's text for an error code ("No space left on device"). False, with `text`
// emptied, when the system has no text for the code (codes of our own, for one).
bool SystemErrorText(std::uint32_t code, std::string& text);

}  // namespace tw::files

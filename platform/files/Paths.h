#pragma once
// Operations on paths and the texts of system error codes. Any thread may call these.
// Results are 0 or an errno value, as for File.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/File.h"

namespace tw::files {

// What a name in the file system stands for. A symbolic link is described by what it points
// to, and `viaLink` tells that it is one.
enum class PathKind {
    Missing,  // nothing under the name (for a link: it points to nothing)
    Regular,  // a regular file
    Directory,
    Device,  // character or block device
    Fifo,
    Socket,
};

struct PathState {
    PathKind kind = PathKind::Missing;
    bool viaLink = false;
    // True when something occupies the name: anything but a missing name without a link.
    bool Occupied() const { return kind != PathKind::Missing || viaLink; }
};

// Looks at `path` without opening it. 0, or the errno of a query that could not tell
// (EACCES on a folder that cannot be searched, say); ENOENT counts as an answer (Missing).
int Inspect(const std::string& path, PathState& state);

// True when the regular file at `path` is held by another open that took its lock
// (File::LockExclusive): a recording in progress. False when it is not, or when that cannot be
// told (the file cannot be opened for reading).
bool IsLockedByOther(const std::string& path);

// Removes the name `path` only while it still names the file `id`: ENOENT when the name is
// gone, ESTALE when it now names another file (which is left alone).
int RemoveIfSame(const std::string& path, const FileId& id);

// The names in `directory` ("" is the current directory), without "." and "..".
int ListDirectory(const std::string& directory, std::vector<std::string>& names);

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

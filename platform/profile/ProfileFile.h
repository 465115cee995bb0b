#pragma once
// The settings store kept in a file (ProfileDocument.h describes the text form).
//
// Every operation reads the file anew, so several programs may share one file: the last write
// wins per key, and a write keeps every line it did not change, including comments and keys
// this program does not know.
//
// A write never leaves a half-written file: the new text goes to a temporary file beside the
// old one, which is flushed to disk (fsync) and renamed over it; the directory is then
// flushed too. A symbolic link at the path is followed, so the file it points to is replaced
// and the link stays. The replaced file keeps its permission bits; a new file gets 0644 less
// the umask. Any number of threads may write different files at once.
//
// Failures: a missing file reads as empty. A file that cannot be read (no permission, not a
// regular file, larger than kMaxFileBytes) reads as empty too, and is never written, so that
// its contents are not lost. A write that fails (missing directory, read-only file system,
// full disk) returns false and leaves the old file as it was.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/profile/ProfileStore.h"

namespace tw {

class ProfileFile final : public ProfileStore {
public:
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    explicit ProfileFile(std::string path);

    std::optional<std::string> ReadText(std::string_view section,
                                        std::string_view key) const override;
    bool WriteText(std::string_view section, std::string_view key, std::string_view value) override;
    bool WriteTexts(const std::vector<Entry>& entries) override;

    const std::string& Path() const { return path_; }

private:
    // The file's text; an empty text when the file does not exist; nothing when it exists
    // but cannot be read.
    std::optional<std::string> Load() const;

    std::string path_;
};

// Replaces the file at `path` with `text` as described above (temporary file, fsync, rename).
bool ReplaceFileAtomically(const std::string& path, std::string_view text);

// Removes the temporary files that writes of `path` left behind when their process was
// killed between creating and renaming them: regular files named "<name>.new-<pid>-<n>"
// beside the file (or beside the file a link at `path` points to) whose process no longer
// exists. Temporaries of running processes, this one included, are left alone. Returns how
// many were removed.
int RemoveStaleTemporaries(const std::string& path);

}  // namespace tw

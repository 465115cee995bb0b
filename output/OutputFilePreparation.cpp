#include "output/OutputFilePreparation.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "output/RecordingSeries.h"
#include "platform/files/DirectoryLock.h"

namespace tw {
namespace {

std::string ErrorText(int error) {
    std::string text;
    if (!files::SystemErrorText(static_cast<std::uint32_t>(error), text)) {
        text = "error " + std::to_string(error);
    }
    return text;
}

std::string FileNameOf(const std::string& path) {
    std::string directory, fileName;
    SplitDirectory(path, directory, fileName);
    return fileName;
}

// The folder's names, kept up to date as this preparation adds and moves names.
class FolderNames {
public:
    explicit FolderNames(const std::string& directory) { files::ListDirectory(directory, names_); }
    bool Has(const std::string& path) const {
        return std::find(names_.begin(), names_.end(), FileNameOf(path)) != names_.end();
    }
    void Add(const std::string& path) { names_.push_back(FileNameOf(path)); }
    void Remove(const std::string& path) {
        names_.erase(std::remove(names_.begin(), names_.end(), FileNameOf(path)), names_.end());
    }
    // The parts of a recording to `baseName` that are regular files (or links to them).
    std::vector<std::uint32_t> Parts(const std::string& baseName) const {
        std::vector<std::uint32_t> parts;
        for (std::uint32_t n : PartNumbersAmong(baseName, names_)) {
            files::PathState state;
            if (files::Inspect(PartName(baseName, n), state) == 0 &&
                state.kind == files::PathKind::Regular) {
                parts.push_back(n);
            }
        }
        return parts;
    }
    // True when neither `baseName` nor any part of it exists: a series can be started there.
    bool SeriesFree(const std::string& baseName) const {
        return !Has(baseName) && PartNumbersAmong(baseName, names_).empty();
    }

private:
    std::vector<std::string> names_;
};

bool AnyLocked(const std::string& path, bool withFirst, const std::vector<std::uint32_t>& parts) {
    if (withFirst && files::IsLockedByOther(path)) return true;
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::uint32_t n) { return files::IsLockedByOther(PartName(path, n)); });
}

// Moves the recording at `path` (the first part when `withFirst`, and the parts) to the first
// copy name whose whole series is free. On a failure every name moved so far goes back and
// the refusal says why.
bool MoveSeriesAside(const std::string& path, bool withFirst,
                     const std::vector<std::uint32_t>& parts, FolderNames& names,
                     std::string& refusal) {
    int n = 1;
    while (n < INT_MAX && !names.SeriesFree(CopyNameFor(path, n))) ++n;
    const std::string copy = CopyNameFor(path, n);

    std::vector<std::pair<std::string, std::string>> moves;
    if (withFirst) moves.emplace_back(path, copy);
    for (std::uint32_t part : parts) moves.emplace_back(PartName(path, part), PartName(copy, part));

    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int error = files::Move(moves[i].first, moves[i].second);
        if (error == 0) {
            names.Remove(moves[i].first);
            names.Add(moves[i].second);
            continue;
        }
        std::string stillMoved;
        for (std::size_t back = i; back-- > 0;) {
            if (files::Move(moves[back].second, moves[back].first) == 0) {
                names.Remove(moves[back].second);
                names.Add(moves[back].first);
            } else {
                stillMoved +=
                    "; \"" + moves[back].first + "\" is now \"" + moves[back].second + "\"";
            }
        }
        const bool first = withFirst && i == 0;
        refusal = (first ? std::string("the file there") : "its part \"" + moves[i].first + "\"") +
                  " could not be moved aside to \"" + moves[i].second + "\": " + ErrorText(error) +
                  (stillMoved.empty() ? std::string("; nothing was moved") : stillMoved);
        return false;
    }
    return true;
}

bool CreateAt(const std::string& path, PreparedFile& prepared, int& error) {
    error = prepared.file.CreateExclusive(path);
    if (error != 0) return false;
    // Only our own runs look at the lock; a file system without locks records all the same.
    prepared.file.LockExclusive();
    prepared.path = path;
    return true;
}

// A new recording beside one that must not be touched: the first copy name whose series is
// free.
void CreateUnderCopyName(const std::string& path, FolderNames& names, PreparedFile& prepared) {
    for (int n = 1; n < INT_MAX; ++n) {
        const std::string copy = CopyNameFor(path, n);
        if (!names.SeriesFree(copy)) continue;
        int error = 0;
        if (CreateAt(copy, prepared, error)) return;
        if (error != EEXIST) {
            prepared.refusal = "it is in use, and the copy \"" + copy +
                               "\" could not be created: " + ErrorText(error);
            return;
        }
        names.Add(copy);
    }
    prepared.refusal = "it is in use, and every copy name is taken";
}

}  // namespace

std::string RefusalReason(const files::PathState& state) {
    const char* what = nullptr;
    switch (state.kind) {
        case files::PathKind::Regular:
            return std::string();
        case files::PathKind::Missing:
            return state.viaLink ? "it is a link that points to nothing" : std::string();
        case files::PathKind::Directory:
            what = "folder";
            break;
        case files::PathKind::Device:
            what = "device";
            break;
        case files::PathKind::Fifo:
            what = "named pipe (FIFO)";
            break;
        case files::PathKind::Socket:
            what = "socket";
            break;
    }
    return std::string(state.viaLink ? "it is a link to a " : "it is a ") + what + ", not a file";
}

bool RecordingInProgress(const std::string& path) {
    std::string directory, fileName;
    SplitDirectory(path, directory, fileName);
    const FolderNames names(directory);
    return AnyLocked(path, true, names.Parts(path));
}

PreparedFile PrepareOutputFile(const std::string& path, ExistingFilePolicy policy) {
    PreparedFile prepared;
    prepared.path = path;
    std::string directory, fileName;
    SplitDirectory(path, directory, fileName);
    const files::DirectoryLock lock(directory);

    files::PathState state;
    if (files::Inspect(path, state) == 0) {
        prepared.refusal = RefusalReason(state);
        if (!prepared.refusal.empty()) return prepared;
    }
    // (A name that cannot be looked at is left to the creation, which says why.)
    const bool firstExists = state.kind == files::PathKind::Regular;

    FolderNames names(directory);
    std::vector<std::uint32_t> parts = names.Parts(path);
    if (AnyLocked(path, firstExists, parts)) {
        CreateUnderCopyName(path, names, prepared);
        return prepared;
    }

    if (firstExists) {
        switch (policy) {
            case ExistingFilePolicy::Overwrite:
                if (const int error = files::Remove(path); error != 0 && error != ENOENT) {
                    prepared.refusal = "the file there could not be removed: " + ErrorText(error);
                    return prepared;
                }
                names.Remove(path);
                break;
            case ExistingFilePolicy::MoveAside:
                if (!MoveSeriesAside(path, true, parts, names, prepared.refusal)) return prepared;
                parts.clear();
                break;
            case ExistingFilePolicy::UseCopyName:
                CreateUnderCopyName(path, names, prepared);
                return prepared;
        }
    }
    // Parts whose first part is gone or replaced would join the new recording's parts.
    if (!parts.empty() && !MoveSeriesAside(path, false, parts, names, prepared.refusal)) {
        return prepared;
    }

    int error = 0;
    if (CreateAt(path, prepared, error)) return prepared;
    if (error == EEXIST) {
        // Made by another program just now: not ours to touch.
        CreateUnderCopyName(path, names, prepared);
        return prepared;
    }
    prepared.refusal = ErrorText(error);
    return prepared;
}

}  // namespace tw

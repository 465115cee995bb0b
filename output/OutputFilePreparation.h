#pragma once
// Makes the file a recording starts in, before the recording starts, so that
//  - nothing but a regular file (or a link to one) at the output name is ever moved, removed
//    or written: a folder, a device, a FIFO, a socket or a dangling link there is refused;
//  - no two runs share a file: the file is created exclusively (O_EXCL) and locked
//    (File::LockExclusive), the recording writes into that very file, and a recording in
//    progress (its first part or any numbered part locked) is never moved or removed: the new
//    recording goes under the first free copy name instead;
//  - the parts of two recordings are never confused: an existing recording is moved aside
//    together with its numbered parts, and numbered parts left without their first part are
//    moved aside too, so that the new recording's parts cannot join an old series;
//  - a move or removal that fails keeps the old file and refuses, naming it and the reason.
//
// Runs of the program that prepare in one folder at the same moment are ordered by the
// folder's lock (DirectoryLock); other programs are met by the exclusive creation and the
// moves that never replace.
//
// User-interface thread (any one thread); no windows: the caller asks the user first and shows
// the refusal.

#include <string>

#include "platform/files/File.h"
#include "platform/files/Paths.h"

namespace tw {

// What happens to a regular file (with its parts) found at the output name.
enum class ExistingFilePolicy {
    Overwrite,    // removed, its parts moved aside: the new recording takes the name
    MoveAside,    // moved with its parts to the first free copy name
    UseCopyName,  // left alone: the new recording goes under the first free copy name
};

struct PreparedFile {
    files::File file;     // open, empty and locked; closed when the preparation failed
    std::string path;     // where it is: the output name or a copy name
    std::string refusal;  // why nothing was made, for "Could not create the file ... (...)"
};

// Why a recording may not be made at a name in `state` ("it is a folder, not a file"), or ""
// when a recording may take the name (nothing there, a regular file or a link to one).
std::string RefusalReason(const files::PathState& state);

// True when the recording at `path` (its first part or any numbered part) is being recorded
// by another run: it holds the file's lock.
bool RecordingInProgress(const std::string& path);

// Under the folder's lock: refuses what RefusalReason refuses; a recording in progress gets
// a new file under the first free copy name; otherwise the file there is dealt with by
// `policy`, numbered parts left over are moved aside (to a copy series of their own), and the
// file is created exclusively (under a copy name, should another program make one at the
// name in between).
PreparedFile PrepareOutputFile(const std::string& path, ExistingFilePolicy policy);

}  // namespace tw

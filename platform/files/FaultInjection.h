#pragma once
// Test hook: makes File::Write behave as on a file system that fills up. After
// `bytesAllowed` more bytes have been added to files through any File, writes write what still
// fits and then fail with `errorCode` (ENOSPC for a full disk); rewriting bytes a file already
// holds (a header) still succeeds, as on a real full disk. Used by tests that cannot mount a
// small file system. Off by default; any thread may set it, writes read it atomically.

#include <cstdint>

namespace tw::files {

void InjectWriteFault(int errorCode, std::uint64_t bytesAllowed);
void ClearWriteFault();

// Test hook: the next `times` calls of File::Sync or File::Close (any File; kEveryCall: all
// until cleared) fail with `errorCode` (EIO, as a failing disk or a lost network share
// reports it). A failing Sync syncs nothing; a failing Close still closes the descriptor, as
// close() does on Linux. Off by default; any thread may set it.
enum class FileCall { Sync, Close };
inline constexpr int kEveryCall = -1;
void InjectCallFault(FileCall call, int errorCode, int times = kEveryCall);
void ClearCallFaults();

}  // namespace tw::files

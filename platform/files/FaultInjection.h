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

}  // namespace tw::files

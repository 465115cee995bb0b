#pragma once
// Test hook: makes CodecStream::Convert fail as a broken codec would. After `callsAllowed`
// more Convert calls (on any stream) have succeeded, every call fails with `result`, converts
// nothing and writes nothing, until ClearConvertFault. Used by tests that need a conversion
// to fail in the middle of a recording. Off by default; any thread may set it.

namespace tw::codec {

void InjectConvertFault(int result, unsigned callsAllowed);
void ClearConvertFault();

}  // namespace tw::codec

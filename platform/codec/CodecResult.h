#pragma once
// Result codes of the codec manager. They keep the numbers of the audio compression manager
// the program's error texts are keyed on (string 3000 + code), so callers can report them
// unchanged.

namespace tw::codec {

inline constexpr int kOk = 0;
inline constexpr int kErrInvalidHandle = 5;  // no stream, or a stream used after close
inline constexpr int kErrNoDriver = 6;       // no driver offers what was asked
inline constexpr int kErrNoMemory = 7;       // an allocation failed
inline constexpr int kErrInvalidFlag = 10;   // an unknown flag bit
inline constexpr int kErrInvalidParam = 11;  // a malformed record or argument
inline constexpr int kErrNotPossible = 512;  // no driver can do this conversion
inline constexpr int kErrBusy = 513;         // the stream or driver is in use
inline constexpr int kErrUnprepared = 514;   // the stream was not prepared
inline constexpr int kErrCanceled = 515;     // the user cancelled a dialog

}  // namespace tw::codec

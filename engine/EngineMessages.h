#pragma once
// The private messages the engine (and the main window, to itself) posts. Numbers are
// kWmUser + offset and must not change: the main window dispatches on them.

#include <cstdint>

namespace tw {

inline constexpr std::uint32_t kWmUser = 1024;

inline constexpr std::uint32_t WM_ENGINE_ERROR = kWmUser + 1;    // 0, 0
inline constexpr std::uint32_t WM_AUTO_RECORD = kWmUser + 2;     // 0, 0
inline constexpr std::uint32_t WM_WORKER_STARTED = kWmUser + 3;  // workerId, request id
inline constexpr std::uint32_t WM_WORKER_STOPPED = kWmUser + 4;  // workerId, request id
inline constexpr std::uint32_t WM_WORKER_PAUSED = kWmUser + 5;   // workerId, 1 / 0 / -1
inline constexpr std::uint32_t WM_REC_POSITION = kWmUser + 10;   // next ring index, 0
inline constexpr std::uint32_t WM_CONV_PROGRESS = kWmUser + 20;  // next ring index, ms
inline constexpr std::uint32_t WM_FILE_SPLIT = kWmUser + 21;     // 0 open / -1 failed, 0
inline constexpr std::uint32_t WM_TRAY_NOTIFY = kWmUser + 30;    // tray icon's own

// workerId values, the wParam of the command messages.
inline constexpr std::intptr_t kRecordWorkerId = 1;
inline constexpr std::intptr_t kConvertWorkerId = 2;

// The name of a message number, for diagnostics and test failures ("WM_USER+n" otherwise).
const char* EngineMessageName(std::uint32_t message);

}  // namespace tw

#pragma once
// Formats of the texts the main window builds from numbers, for snprintf. Times are
// hundredths of a second split into hours (long, not bounded at 24), minutes, seconds and
// hundredths (int): 1:02:03.45.

namespace tw {

// Recorded time, time written and remaining time: hours, minutes, seconds, hundredths.
inline constexpr char kTimeFormat[] = "%li:%.2i:%.2i.%.2i";

// The command-line period after the "Period" label: hours, minutes, seconds (leading blank).
inline constexpr char kPeriodFormat[] = " %li:%.2i:%.2i";

}  // namespace tw

/*
 * Turns raw counters into the strings, percentages and image numbers that the status fields show.
 * Byte counts become hundredths through the format's byte rate, and both time formatters share one
 * split into hours, minutes and seconds. Here only the state field carries memory between calls,
 * so that a standing "ready" or "paused" is not written again.
 */
#include "ui/StatusText.h"

#include <cctype>
#include <cstdio>

#include "resources/StringTable.h"

namespace tw {
namespace {

constexpr unsigned kIdsPaused = 1124;
constexpr unsigned kIdsReady = 1125;
constexpr unsigned kIdsPeriod = 1132;

struct TimeParts {
    long hours;
    int minutes;
    int seconds;
    int hundredths;
};

// 372345 splits into 1 h, 2 min, 3 s and 45 hundredths, the last taken from the full 64-bit value.
TimeParts Split(std::uint64_t hundredths) {
    const auto seconds = static_cast<std::uint32_t>(hundredths / 100);
    return TimeParts{static_cast<long>(seconds / 3600), static_cast<int>((seconds / 60) % 60),
                     static_cast<int>(seconds % 60), static_cast<int>(hundredths % 100)};
}

// The null test must come first, and a zero byte rate would make the caller divide by zero.
bool Usable(const WAVEFORMATEX* format) {
    return format != nullptr && format->wFormatTag != 0 && format->nAvgBytesPerSec != 0;
}

}  // namespace

std::string TimeText(std::uint64_t hundredths) {
    const TimeParts t = Split(hundredths);
    char text[48];
    std::snprintf(text, sizeof text, "%li:%.2i:%.2i.%.2i", t.hours, t.minutes, t.seconds,
                  t.hundredths);
    return text;
}

std::string PeriodTimeText(std::uint64_t hundredths) {
    const TimeParts t = Split(hundredths);
    char text[48];
    std::snprintf(text, sizeof text, " %li:%.2i:%.2i", t.hours, t.minutes, t.seconds);
    return text;
}

std::uint64_t BytesToHundredths(std::uint64_t byteCount, const WAVEFORMATEX* format) {
    if (!Usable(format)) return 0;
    return byteCount * 100 / format->nAvgBytesPerSec;
}

std::string SizeText(std::uint64_t byteCount) {
    char text[64];
    if (byteCount < 1024) {
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(byteCount));
        return text;
    }
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    int unit = 0;
    std::uint64_t v = byteCount / 4;  // KB in 256ths
    // 0x40000 is 1024 in 256ths: 1500000 bytes start as 375000, and one step makes that 366,
    // printed as 1.43 with MB. The limit of three steps keeps the index inside kUnits.
    for (int step = 0; step < 3 && v >= 0x40000; ++step) {
        v /= 1024;
        ++unit;
    }
    char number[40];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(v) / 256.0);
    // A digit in the fourth place is kept, a point is cut off: 10.50 becomes 10.5, 100.25 becomes
    // 100.
    const bool fourth = std::isalnum(static_cast<unsigned char>(number[3])) != 0;
    number[fourth ? 4 : 3] = '\0';
    std::snprintf(text, sizeof text, "%s%s (%llu)", number, kUnits[unit],
                  static_cast<unsigned long long>(byteCount));
    return text;
}

std::optional<std::uint32_t> CpuPercent(std::uint32_t conversionMs, std::uint32_t msPerBuffer) {
    if (msPerBuffer == 0) return std::nullopt;
    const std::uint64_t tenths = std::uint64_t{conversionMs} * 1000 / msPerBuffer;
    std::uint64_t percent = tenths / 10;
    // 375 tenths stay at 37, 376 become 38.
    if (percent * 10 + 5 < tenths) ++percent;
    return static_cast<std::uint32_t>(percent);
}

std::string CpuPercentText(std::uint32_t percent) { return std::to_string(percent) + "%"; }

int CpuIndicatorLevel(std::uint32_t percent) {
    const std::uint64_t p = percent > 100 ? 100 : percent;
    // Squaring holds low loads on the first image: 60 still gives 1, 61 gives 2, and 95 reaches 5.
    const std::uint64_t level = p * p * 5 / 9025;
    if (level < 1) return 1;
    if (level > 5) return 5;
    return static_cast<int>(level);
}

PeriodLabel PeriodLabelFor(std::int32_t periodSeconds) {
    if (periodSeconds <= 0) return {};
    // The seconds are widened before the multiplication, which could overflow 32 bits.
    return PeriodLabel{
        LoadString(kIdsPeriod) + PeriodTimeText(static_cast<std::uint64_t>(periodSeconds) * 100),
        true};
}

StateField::Refresh StateField::Tick(int streamState, bool recorderPaused, bool trayFlash) {
    Refresh refresh;
    if (streamState != 1 && streamState != 2 && streamState != 3) {
        // shown_ starts as Spinner, so a first tick that finds the stream idle writes the text
        // too.
        if (shown_ != Shown::Ready) {
            refresh.icon = Icon::Normal;
            refresh.text = LoadString(kIdsReady);
        }
        shown_ = Shown::Ready;
        return refresh;
    }
    if (streamState == 1 && recorderPaused) {
        if (shown_ != Shown::Paused) {
            refresh.icon = Icon::Normal;
            refresh.text = LoadString(kIdsPaused);
        }
        shown_ = Shown::Paused;
        return refresh;
    }
    static const char* const kSpinner[] = {"---", "\\", "|", "/"};
    shown_ = Shown::Spinner;
    refresh.text = kSpinner[spinnerIndex_];
    // Without flashing the icon is left alone; with it, even steps show Normal and odd ones
    // Recording.
    if (trayFlash) refresh.icon = spinnerIndex_ % 2 == 0 ? Icon::Normal : Icon::Recording;
    spinnerIndex_ = (spinnerIndex_ + 1) % 4;
    return refresh;
}

bool PeriodExpired(std::int64_t nowMs, std::int64_t startClockMs, std::int32_t periodSeconds) {
    if (periodSeconds <= 0) return false;
    // The division drops part seconds, so a period of 10 expires at 11000 ms, not at 10001.
    const std::int64_t elapsedSeconds = (nowMs - startClockMs) / 1000;
    return elapsedSeconds > periodSeconds;
}

}  // namespace tw

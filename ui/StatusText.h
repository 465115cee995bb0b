#pragma once
// The texts and numbers of the main window's status fields, as plain functions of the
// values the workers report. No widgets here: the dialog writes what these return.
//
// Times are hundredths of a second. Byte counts of a recording are unsigned 64-bit.
// Any thread; no state except in the small objects at the end, which belong to whoever
// owns them (the main window's user-interface thread).

#include <cstdint>
#include <optional>
#include <string>

#include "formats/WaveFormat.h"

namespace tw {

// "h:mm:ss.hh" (1:02:03.45). The whole seconds are kept as an unsigned 32-bit number, as
// the display always did, so a value beyond about 136 years wraps.
std::string TimeText(std::uint64_t hundredths);

// " h:mm:ss" (with the leading blank), the form of the command-line period.
std::string PeriodTimeText(std::uint64_t hundredths);

// Hundredths of audio in `byteCount` bytes of `format`: byteCount * 100 / nAvgBytesPerSec
// (multiplication first, unsigned 64-bit); 0 when the format is missing or its tag or rate
// is 0.
std::uint64_t BytesToHundredths(std::uint64_t byteCount, const WAVEFORMATEX* format);

// The size field: below 1024 the plain number ("512"); otherwise three or four significant
// characters with KB, MB, GB or TB and the exact count in brackets ("1.43MB (1500000)").
std::string SizeText(std::uint64_t byteCount);

// Share of one buffer's length that its conversion took, in whole percent: tenths first
// (ms * 1000 / msPerBuffer), then rounded with 6 to 9 tenths up. Nothing when msPerBuffer
// is 0. Values above 100 are possible (a conversion slower than real time).
std::optional<std::uint32_t> CpuPercent(std::uint32_t conversionMs, std::uint32_t msPerBuffer);

// "37%".
std::string CpuPercentText(std::uint32_t percent);

// Which of the five load images (1 to 5) the CPU indicator shows for a percentage:
// min(p, 100)^2 * 5 / 9025, kept within 1..5. Image 0 is the idle image.
int CpuIndicatorLevel(std::uint32_t percent);

// The period label: empty (and the label disabled) for a period of 0 or less, otherwise
// string 1132 ("Period") followed by PeriodTimeText of the seconds.
struct PeriodLabel {
    std::string text;
    bool enabled = false;
};
PeriodLabel PeriodLabelFor(std::int32_t periodSeconds);

// The state field (1014) and the notification icon's image, refreshed on every timer tick.
// Writes only what changed: "ready" and "paused" once per change, the spinner every tick.
class StateField {
public:
    enum class Icon { Unchanged, Normal, Recording };
    struct Refresh {
        std::optional<std::string> text;  // the field's new text, when it must be written
        Icon icon = Icon::Unchanged;      // the icon image to set
    };

    // streamState: the converter's stream state (1 open, 2 opening, 3 converting, else idle).
    // recorderPaused: the recorder's state is 1. trayFlash: StstemTrayIconFlash.
    Refresh Tick(int streamState, bool recorderPaused, bool trayFlash);

    int SpinnerIndex() const { return spinnerIndex_; }

private:
    enum class Shown { Spinner, Paused, Ready };
    Shown shown_ = Shown::Spinner;
    int spinnerIndex_ = 0;  // not reset between recordings
};

// Counts timer ticks modulo 7; the first tick and every seventh after do the slow work
// (free space, remaining time, re-expansion of an edited file name).
class SlowTickCounter {
public:
    bool Tick() {
        tickCounter_ = (tickCounter_ + 1) % 7;
        return tickCounter_ == 0;
    }

private:
    int tickCounter_ = -1;
};

// The command-line period: true when more whole seconds than `periodSeconds` have passed
// since `startClockMs` (process clock, milliseconds). Never for a period of 0 or less.
bool PeriodExpired(std::int64_t nowMs, std::int64_t startClockMs, std::int32_t periodSeconds);

}  // namespace tw

// The date and time markers of output file names with arbitrary templates and separators (the
// separators come from the settings file or the options page as typed). The input is one
// flag byte (bit 0: the locale's date order), the lengths of the date and the time
// separator (one byte each), the two separators, then the template; the rest after a zero
// byte, when present, is a marker and a strftime pattern for ReplaceMarker itself.
// The instant is fixed (22 February 2010, 22:31:19), so every result is known in advance:
// each marker becomes exactly the fields and the separators as typed (a "%" in a separator
// never turns into a conversion), all markers of a call the same text, at most 127
// characters each, and nothing else of the template changes.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "output/FileNameMarkers.h"
#include "tests/output/MarkerInstant.h"

namespace {

// The template with every occurrence of `marker` (left to right, not overlapping) replaced.
std::string Replaced(std::string_view text, std::string_view marker, std::string_view by) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(marker, from);
        if (at == std::string_view::npos) break;
        out.append(text.substr(from, at - from));
        out.append(by);
        from = at + marker.size();
    }
    out.append(text.substr(from));
    return out;
}

// A formatted field longer than 127 characters is replaced by nothing.
std::string Limited(std::string text) { return text.size() <= 127 ? text : std::string(); }

std::string ExpectedDate(tw::DateOrder order, const std::string& s) {
    switch (order) {
        case tw::DateOrder::MonthDayYear:
            return Limited("02" + s + "22" + s + "2010");
        case tw::DateOrder::DayMonthYear:
            return Limited("22" + s + "02" + s + "2010");
        case tw::DateOrder::YearMonthDay:
            break;
    }
    return Limited("2010" + s + "02" + s + "22");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool systemOrder = data[0] & 1;
    const std::size_t dateSepBytes = data[1];
    const std::size_t timeSepBytes = data[2];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (rest.size() < dateSepBytes + timeSepBytes) return 0;
    const std::string dateSep(rest.substr(0, dateSepBytes));
    const std::string timeSep(rest.substr(dateSepBytes, timeSepBytes));
    const std::string_view tail = rest.substr(dateSepBytes + timeSepBytes);
    const std::size_t zero = tail.find('\0');
    const std::string text(tail.substr(0, zero));
    const std::tm when = tw::test::Instant();

    const tw::DateOrder order = systemOrder ? tw::SystemDateOrder() : tw::DateOrder::YearMonthDay;
    const std::string date = tw::ExpandDate(text, dateSep, systemOrder, when);
    FUZZ_FAIL_IF(date != Replaced(text, "*d", ExpectedDate(order, dateSep)));
    const std::string time = tw::ExpandTime(text, timeSep, when);
    FUZZ_FAIL_IF(time != Replaced(text, "*t", Limited("22" + timeSep + "31" + timeSep + "19")));
    // The file name as the output location builds it: the time step sees the date's text.
    const std::string name = tw::ExpandTime(date, timeSep, when);
    FUZZ_FAIL_IF(name != Replaced(date, "*t", Limited("22" + timeSep + "31" + timeSep + "19")));

    if (zero == std::string_view::npos) return 0;
    // ReplaceMarker with a marker and a pattern of their own: "marker\0pattern".
    const std::string_view extra = tail.substr(zero + 1);
    const std::size_t split = extra.find('\0');
    if (split == std::string_view::npos) return 0;
    const std::string marker(extra.substr(0, split));
    const std::string pattern(extra.substr(split + 1));
    const std::string formatted = tw::FormatTime(pattern, when);
    FUZZ_FAIL_IF(formatted.size() > 127);
    const std::string replaced = tw::ReplaceMarker(text, marker, pattern, when);
    if (marker.empty()) {
        FUZZ_FAIL_IF(replaced != text);
    } else if (replaced != Replaced(text, marker, formatted)) {
        __builtin_trap();
    }
    return 0;
}

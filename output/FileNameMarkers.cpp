/*
 * Replaces the markers *d and *t in a text by a date and a time. ExpandDate and ExpandTime turn
 * the separator into a strftime pattern, ReplaceMarker finds the markers and FormatTime does the
 * formatting; FormatNow offers the last step alone for the current time. Overloads without a time
 * read the clock on each call, so a caller expanding both markers should pass one std::tm to both,
 * or the two may fall on different sides of midnight.
 */
#include "output/FileNameMarkers.h"

#include <langinfo.h>
#include <locale.h>

namespace tw {
namespace {

// Keeps a separator literal in strftime. With "%" as separator, an undoubled "%Y" + "%" + "%m"
// would be read as the year, an escaped percent sign and a plain "m".
std::string EscapePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

// Compares where the first day, month and year conversions stand: "%d.%m.%Y" has them at 0, 3 and
// 6 and gives DayMonthYear. A pattern lacking one of the three, or in an order without its own
// value, such as day, year, month, gives YearMonthDay.
DateOrder DateOrderFromPattern(const std::string& pattern) {
    // Position of the first day, month and year conversion; %D and %F stand for whole dates.
    std::size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::size_t j = i + 1;
        // Flags and modifiers of glibc's strftime: "%Ey", "%Od", "%-d", "%_m", "%0e" ...
        while (j < pattern.size() &&
               (pattern[j] == 'E' || pattern[j] == 'O' || pattern[j] == '-' || pattern[j] == '_' ||
                pattern[j] == '0' || pattern[j] == '^' || pattern[j] == '#')) {
            ++j;
        }
        if (j >= pattern.size()) break;
        const char c = pattern[j];
        // Skips both signs of "%%", so that the "d" in "%%d" is not taken for a day.
        if (c == '%') {
            i = j;
            continue;
        }
        if (c == 'D') return DateOrder::MonthDayYear;
        if (c == 'F') return DateOrder::YearMonthDay;
        if ((c == 'd' || c == 'e') && day == std::string::npos) day = i;
        if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && month == std::string::npos) month = i;
        if ((c == 'Y' || c == 'y' || c == 'C' || c == 'G' || c == 'g') &&
            year == std::string::npos) {
            year = i;
        }
        i = j;
    }
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos) {
        return DateOrder::YearMonthDay;
    }
    if (month < day && day < year) return DateOrder::MonthDayYear;
    if (day < month && month < year) return DateOrder::DayMonthYear;
    return DateOrder::YearMonthDay;
}

DateOrder SystemDateOrder() {
    // The user's locale from the environment, without touching the program's global locale.
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return DateOrder::YearMonthDay;
    const char* format = ::nl_langinfo_l(D_FMT, locale);
    // Evaluated before the locale is freed, because the format string belongs to the locale.
    const DateOrder order =
        format != nullptr ? DateOrderFromPattern(format) : DateOrder::YearMonthDay;
    ::freelocale(locale);
    return order;
}

std::string FormatTime(const std::string& pattern, const std::tm& when) {
    // strftime ends the pattern at a zero byte, which a separator read from a file may hold:
    // the pieces between zero bytes are formatted one by one and the zero bytes kept, so
    // nothing after one is lost. Each piece is formatted behind a leading 'x', so that an
    // empty result (length 1) is told from one that does not fit (0).
    constexpr std::size_t kMaxChars = 127;
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t zero = pattern.find('\0', from);
        const std::string piece =
            "x" + pattern.substr(from, zero == std::string::npos ? zero : zero - from);
        char buffer[kMaxChars + 2];
        // The 127-character limit holds for the whole result, kept zero bytes included. After a
        // 10-character piece and its zero byte, 129 - 11 = 118 bytes are left: the 'x', up to 116
        // characters and the terminator. A piece that does not fit makes the whole result empty,
        // not shortened.
        const std::size_t n =
            std::strftime(buffer, sizeof buffer - out.size(), piece.c_str(), &when);
        if (n == 0) return {};
        out.append(buffer + 1, n - 1);
        if (zero == std::string::npos) return out;
        if (out.size() == kMaxChars) return {};
        out += '\0';
        from = zero + 1;
    }
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

std::string FormatNow(const std::string& pattern) { return FormatTime(pattern, LocalNow()); }

std::string ReplaceMarker(const std::string& text, const std::string& marker,
                          const std::string& pattern, const std::tm& when) {
    // An empty marker would be found at the same position again and again, and the loop would not
    // end.
    if (marker.empty()) return text;
    std::string out;
    std::string formatted;
    bool formattedOnce = false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(marker, from);
        if (at == std::string::npos) break;
        // Formatting waits for the first hit, and later hits reuse the result. If it is empty, the
        // markers are simply removed.
        if (!formattedOnce) {
            formatted = FormatTime(pattern, when);
            formattedOnce = true;
        }
        out.append(text, from, at - from);
        out += formatted;
        // The search goes on behind the marker in the original text, so inserted text is not
        // searched in this pass, even if the separator holds the marker.
        from = at + marker.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string ReplaceMarker(const std::string& text, const std::string& marker,
                          const std::string& pattern) {
    return ReplaceMarker(text, marker, pattern, LocalNow());
}

std::string DatePattern(DateOrder order, const std::string& dateSep) {
    const std::string s = EscapePercent(dateSep);
    switch (order) {
        case DateOrder::MonthDayYear:
            return "%m" + s + "%d" + s + "%Y";
        case DateOrder::DayMonthYear:
            return "%d" + s + "%m" + s + "%Y";
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumeration.
        case DateOrder::YearMonthDay:
            break;
    }
    return "%Y" + s + "%m" + s + "%d";
}

std::string TimePattern(const std::string& timeSep) {
    const std::string s = EscapePercent(timeSep);
    return "%H" + s + "%M" + s + "%S";
}

std::string ExpandDate(const std::string& text, const std::string& dateSep, bool useSystemOrder,
                       const std::tm& when) {
    // The system order is looked up before the text is searched, so it costs a locale lookup even
    // without a marker.
    const DateOrder order = useSystemOrder ? SystemDateOrder() : DateOrder::YearMonthDay;
    return ReplaceMarker(text, "*d", DatePattern(order, dateSep), when);
}

std::string ExpandDate(const std::string& text, const std::string& dateSep, bool useSystemOrder) {
    return ExpandDate(text, dateSep, useSystemOrder, LocalNow());
}

std::string ExpandTime(const std::string& text, const std::string& timeSep, const std::tm& when) {
    // The fields are zero-padded on a 24-hour clock: five past nine in the evening with "-" gives
    // "21-05-00".
    return ReplaceMarker(text, "*t", TimePattern(timeSep), when);
}

std::string ExpandTime(const std::string& text, const std::string& timeSep) {
    return ExpandTime(text, timeSep, LocalNow());
}

}  // namespace tw

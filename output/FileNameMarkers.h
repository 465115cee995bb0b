#pragma once
// The date and time markers of output file names: "*d" stands for the date, "*t" for the time
// (local time). Any thread may call these; the system date order is read from the user's
// locale on each call.
//
// Separators are taken as typed, except that a "%" in them is shown as a literal "%" (the
// patterns go to strftime, which would read it as a conversion).
// Each function comes in two forms: one reads the clock, the other takes the instant, so that
// tests and previews can fix it.

#include <ctime>
#include <string>

namespace tw {

// Order of the date fields.
enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// The order of day, month and year in a strftime date pattern such as the locale's D_FMT
// ("%m/%d/%y" month-day-year, "%d.%m.%Y" day-month-year, "%Y-%m-%d" year-month-day).
// YearMonthDay when the pattern does not name all three in one of these orders.
DateOrder DateOrderFromPattern(const std::string& pattern);

// The date order of the user's locale (LC_TIME from the environment: nl_langinfo(D_FMT));
// YearMonthDay when the locale cannot be read.
DateOrder SystemDateOrder();

// strftime(pattern) of `when` into at most 127 characters; the empty text when it does not fit.
std::string FormatTime(const std::string& pattern, const std::tm& when);
// The same for the current local time.
std::string FormatNow(const std::string& pattern);

// Every occurrence of `marker` (matched exactly, left to right) replaced by
// FormatTime(pattern, when). Inserted text is not searched again.
std::string ReplaceMarker(const std::string& text, const std::string& marker,
                          const std::string& pattern, const std::tm& when);
// The same, reading the clock once for all replacements.
std::string ReplaceMarker(const std::string& text, const std::string& marker,
                          const std::string& pattern);

// The date pattern for an order and a separator ("%Y" S "%m" S "%d" ...), "%" in S escaped.
std::string DatePattern(DateOrder order, const std::string& dateSep);
// "%H" S "%M" S "%S", "%" in S escaped.
std::string TimePattern(const std::string& timeSep);

// Every "*d" replaced by the date: year-month-day, or the locale's order when useSystemOrder.
std::string ExpandDate(const std::string& text, const std::string& dateSep, bool useSystemOrder,
                       const std::tm& when);
std::string ExpandDate(const std::string& text, const std::string& dateSep, bool useSystemOrder);

// Every "*t" replaced by the time.
std::string ExpandTime(const std::string& text, const std::string& timeSep, const std::tm& when);
std::string ExpandTime(const std::string& text, const std::string& timeSep);

// The current local time.
std::tm LocalNow();

}  // namespace tw

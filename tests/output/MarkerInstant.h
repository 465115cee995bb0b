#pragma once
// The instant the file-name marker examples use: 2010-02-22 22:31:19, a Monday (local time,
// no daylight saving). Header-only, so the marker fuzzer shares it with the tests.

#include <ctime>

namespace tw::test {

inline std::tm Instant() {
    std::tm when{};
    when.tm_year = 2010 - 1900;
    when.tm_mon = 1;
    when.tm_mday = 22;
    when.tm_hour = 22;
    when.tm_min = 31;
    when.tm_sec = 19;
    when.tm_wday = 1;
    when.tm_yday = 52;
    return when;
}

}  // namespace tw::test

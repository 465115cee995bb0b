#pragma once
// The C run-time's decimal reading (atoi): optional leading blanks, an optional sign, then the
// digits up to the first other character; 0 when there are no digits. Values beyond the range
// of a 32-bit int saturate at INT_MIN or INT_MAX instead of wrapping. Any thread.

#include <cstdint>
#include <string_view>

namespace tw {

std::int32_t ReadDecimal(std::string_view text);

}  // namespace tw

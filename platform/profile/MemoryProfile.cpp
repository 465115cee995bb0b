/*
 * Keeps settings in a map from normalised names to values. Reads and writes both form the map key
 * through MakeName, so "Audio" and "audio" reach the same entry.
 */
#include "platform/profile/MemoryProfile.h"

namespace tw {
namespace {

// Changes ASCII letters only and does not depend on the locale, as std::tolower would.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

MemoryProfile::Name MemoryProfile::MakeName(std::string_view section, std::string_view key) {
    return {Lower(TrimBlanks(section)), Lower(TrimBlanks(key))};
}

std::optional<std::string> MemoryProfile::ReadText(std::string_view section,
                                                   std::string_view key) const {
    const auto it = values_.find(MakeName(section, key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryProfile::WriteText(std::string_view section, std::string_view key,
                              std::string_view value) {
    // Both tests come before the map is touched, so a refused write keeps the old value.
    if (failWrites_ || !IsStorable(section, key, value)) return false;
    values_[MakeName(section, key)] = std::string(value);
    return true;
}

}  // namespace tw

#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace tw {
namespace {

struct Entry {
    unsigned id;
    const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {1, "Tapewise"},
    {2, "1.51"},
    {3, "2010.02.22"},
    {6, "Wave (*.wav)|*.wav"},
    {7, "wav"},
    {8, "RAW (*.raw)|*.raw"},
    {9, "raw"},
    {10, "Mp3 (*.mp3)|*.mp3"},
    {11, "mp3"},
    {12, "MPEG Layer-3"},
    {1139, "Recording error"},
    {1140, "Audio input"},
    {1141, "Conversion or Writing Error"},
    {1142, "Audio data output"},
    {1144, "Unknown error code (0x%lX)"},
    {1501, "acmFormatChoose"},
    {1502, "acmStreamConvert"},
    {1503, "acmStreamOpen"},
    {1504, "acmStreamPrepareHeader"},
    {1508, "acmFormatSuggest"},
    {1509, "acmFormatTagDetails"},
    {1510, "acmFormatDetails"},
    {1512, "OutFileClose"},
    {1513, "OutFileOpen"},
    {1514, "OutFileWrite"},
    {3005, "The specified handle is invalid."},
    {3006, "A suitable driver is not available to provide valid format selections."},
    {3007, "The system is unable to allocate resources."},
    {3010, "At least one flag is invalid."},
    {3011, "At least one parameter is invalid."},
    {3512, "The requested operation cannot be performed."},
    {3513, "The ACM stream or driver is currently in use."},
    {3514, "The stream header is not prepared."},
    {3515, "The user chose the Cancel button or the Close command"},
};

const Entry* Find(unsigned id) {
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, unsigned key) { return e.id < key; });
    return it != std::end(kStrings) && it->id == id ? it : nullptr;
}

}  // namespace

const std::string& LoadString(unsigned id) {
    // Built once, on first use, so that references stay valid for the life of the program.
    static const std::string empty;
    static const auto* table = [] {
        auto* strings = new std::string[std::size(kStrings)];
        for (std::size_t i = 0; i < std::size(kStrings); ++i) strings[i] = kStrings[i].text;
        return strings;
    }();
    const Entry* entry = Find(id);
    return entry ? table[entry - kStrings] : empty;
}

bool HasString(unsigned id) { return Find(id) != nullptr; }

}  // namespace tw

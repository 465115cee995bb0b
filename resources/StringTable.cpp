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
    // Product, and the About box's contact and home page (shown without the scheme prefix).
    {1, "Tapewise"},
    {2, "1.51"},
    {3, "2010.02.22"},
    {4, "tapewise@tapewise.org"},
    {5, "tapewise.org"},
    // File types: save-dialog filter and extension, and the format name that selects MP3.
    {6, "Wave (*.wav)|*.wav"},
    {7, "wav"},
    {8, "RAW (*.raw)|*.raw"},
    {9, "raw"},
    {10, "MPEG Layer-3"},
    {11, "Mp3 (*.mp3)|*.mp3"},
    {12, "mp3"},
    // Menu items and the options sheet's caption.
    {101, "&About Tapewise..."},
    {103, "&Help"},
    {104, "&Options"},
    {106, "Options"},
    // Tooltips of the main window: the tooltip of control n is string n. 1003, 1011 and 1012
    // belong to no control and carry no text.
    {1000, "Start recording"},
    {1001, "Stop recording"},
    {1002, "Pause recording"},
    {1003, ""},
    {1004, "CPU usage"},
    {1005, "Output format"},
    {1006, "Recording time  (h:m:s.10ms)"},
    {1007, "Size of output file"},
    {1008, "Select output file location and name"},
    {1009, "Output file location and name (markers *d, *t - actual date and time)"},
    {1010, "Buffers in queue"},
    {1011, ""},
    {1012, ""},
    {1013, "CPU usage -> (one_second_conversion_time[s] / 1[s] * 100[%]"},
    {1014, "State"},
    {1015, "Recording period specified in Command-Line"},
    {1016, "Click here to enable/disable oscilloscope (oscilloscope works during recording)"},
    {1017, "Number of lost pieces"},
    {1018, "Fast (Quick) - faster but worse quality (doesn't give an effect on all formats)"},
    {1019, "Click for output format details"},
    {1020, "Maximal remaining recording time (h:m:s.10ms)"},
    {1021, "Time of recording written to file (h:m:s.10ms)"},
    {1022, "Switch mode: record to file / remember last few seconds in buffer"},
    {1023, "Codec configuration (Alt + C)"},
    {1024, "Play (Alt + P)"},
    {1025, "Mixer (Alt + M)"},
    {1026, "Set recording to WAV format"},
    {1027, "Audio input"},
    // About box, driver details, status texts, menus, command line, device list, countdown.
    {1121, "Version"},
    {1123, "Version: %li.%li (Build %li)\r\n"},
    {1124, "paused"},
    {1125, "ready"},
    {1126, "&Continue"},
    {1127, "&Pause"},
    {1128, "All files (*)|*"},
    {1129, "%i incorrect parameters found."},
    {1130, "Incorrect command-line options"},
    {1131, "Use available device"},
    {1132, "Period"},
    {1133, "logoff the user (LOGOFF)"},
    {1134, "restart the system (REBOOT)"},
    {1135, "shut down the system (SHUTDOWN)"},
    {1136, "shut down and turn power off (POWEROFF)"},
    {1137, "%i incorrect parameter found."},  // 1129 for two or more
    {1138, "Last compiled: "},
    // Engine reports, and the Play and Mixer failures.
    {1139, "Recording error"},
    {1140, "Audio input"},
    {1141, "Conversion or Writing Error"},
    {1142, "Audio data output"},
    {1143, "Play"},
    {1144, "Unknown error code (0x%lX)"},
    {1145, "Execute"},
    // Names of the operations whose failure the conversion report shows in its caption.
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
    // Codec error texts: string 3000 + the codec result.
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

constexpr bool StrictlyIncreasing() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id) return false;
    return true;
}
static_assert(StrictlyIncreasing(), "the string table must be sorted by number, without repeats");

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

#pragma once
// CCommandLineOptions: the command line of one run, parsed once at start-up.
//
// Options (names without regard to letter case), looked up in this order:
//   /AR                 AutoRecord = 1
//   /AX [mode]          AutoExit = 1, or 2..5 with LOGOFF, REBOOT, SHUTDOWN, POWEROFF (exact case)
//   /SM                 StartMinimized = 1
//   /O                  Overwrite = 1
//   /P period           Period in seconds: "s" (up to four characters), "m:ss", "h:mm:ss"
//   /OFILE name         OutputFileName
//   /OFFORM name        OutputFormatName
// Each option is found at its first occurrence only; the argument after it is its value
// whatever it looks like. The line is accepted only when no value was missing or bad (a
// period below 1 second, an empty name) and every argument was consumed exactly once in
// total; otherwise every field is cleared and the usage window is shown through
// MessageBoxes::ShowLongText (caption "Tapewise - <reason>", the usage text, exclamation
// icon). The same caption and text also go to `terminal` (standard error by default), for
// users who started the program from a shell.
//
// User-interface thread, at start-up.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompt/MessageBoxes.h"

namespace tw {

class CCommandLineOptions {
public:
    // `arguments`: the process's arguments after the program path, already split.
    // `terminal` may be nullptr (nothing is printed).
    // A line that asks for help (any argument "/?", "-h" or "--help") is refused like a
    // faulty one, but the usage window is captioned kHelpCaption with an information icon,
    // and the text goes to `helpTerminal` (standard output by default) instead.
    CCommandLineOptions(const std::vector<std::string>& arguments, MessageBoxes& boxes,
                        std::ostream* terminal = DefaultTerminal(),
                        std::ostream* helpTerminal = DefaultHelpTerminal());
    // From main(): argv[0] is the program path and is skipped.
    CCommandLineOptions(int argc, const char* const* argv, MessageBoxes& boxes,
                        std::ostream* terminal = DefaultTerminal(),
                        std::ostream* helpTerminal = DefaultHelpTerminal());

    static constexpr const char* kHelpCaption = "Tapewise - Command-line options";

    std::string OutputFileName;    // /OFILE
    std::string OutputFormatName;  // /OFFORM
    std::int32_t Period = 0;       // /P, seconds; 0 none
    int AutoRecord = 0;            // /AR
    int AutoExit = 0;              // /AX: 0 none, 1 exit, 2 log off, 3 restart, 4 shut down,
                                   // 5 shut down and power off
    int Overwrite = 0;             // /O
    int StartMinimized = 0;        // /SM
    int Present = 0;               // accepted with at least one argument; the main window
                                   // clears it when a recording stops

    // How the parse went (kept after a refusal, for the caption and for tests).
    bool Refused() const { return refused_; }
    bool HelpAsked() const { return help_; }
    // Whether the line named /AR, accepted or not.
    bool AutoRecordGiven() const { return autoRecordGiven_; }
    int IncorrectCount() const { return incorrect_; }
    int ConsumedCount() const { return consumed_; }

    // The period of a /P value in seconds ("3600", "1:00" = 1, "10:00" = 600, "1:00:00" =
    // 3600); 0 for any text of another form. Saturates at INT32_MAX / INT32_MIN.
    static std::int32_t ReadPeriod(std::string_view text);

    // The usage window's caption for a refused line with `incorrect` bad values.
    static std::string UsageCaption(int incorrect);

    static std::ostream* DefaultTerminal();
    static std::ostream* DefaultHelpTerminal();
    // Whether `argument` asks for help.
    static bool IsHelpOption(std::string_view argument);

private:
    void Parse(const std::vector<std::string>& arguments);
    void Clear();

    bool refused_ = false;
    bool help_ = false;
    bool autoRecordGiven_ = false;
    int incorrect_ = 0;
    int consumed_ = 0;
};

}  // namespace tw

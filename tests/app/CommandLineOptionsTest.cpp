/*
 * These tests build command-line options from lists of words and check what the constructor leaves
 * behind: the public fields, the refusal flag, the count of incorrect parameters and the windows
 * it showed. ScriptedMessageBoxes records a window instead of opening one, and string streams
 * stand in for the terminal and for the help output. Parsing and reporting are both over when the
 * constructor returns, so a test constructs first and then only inspects. Period reading is also
 * tested alone, through the static function.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/CCommandLineOptions.h"
#include "platform/prompt/ScriptedMessageBoxes.h"
#include "resources/StringTable.h"
#include "resources/TextResources.h"

using namespace tw;

namespace {

// The defaults describe an untouched option set, so a row names only the fields it changes, and a
// default-made value also serves as the expectation for a refused line.
struct Expected {
    std::int32_t period = 0;
    int autoRecord = 0, autoExit = 0, overwrite = 0, startMinimized = 0;
    std::string file = {};
    std::string format = {};
};

struct Case {
    std::vector<std::string> args;
    bool accepted;
    // A refusal does not imply a count above 0: a stray "LOGOFF" is refused with 0, while "/P 0
    // /OFILE" gives 2, one for the period and one for the absent file name.
    int incorrect;
    Expected fields;  // when accepted
};

// The quotes keep an empty argument visible in a failure trace: {"/OFILE", ""} becomes '/OFILE'
// ''.
std::string Join(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : " ") + ("'" + a + "'");
    return text;
}

TEST(CommandLineOptions, TableOfLines) {
    // Option names match in either case, but the /AX words do not: "/ax SHUTDOWN" is accepted and
    // "/AX logoff" is refused. /AX without a word gives 1. A period too large for 32 bits is held
    // at 2147483647 and still accepted.
    const Case cases[] = {
        {{}, true, 0, {}},
        {{"/p", "3600", "/ar"}, true, 0, {.period = 3600, .autoRecord = 1}},
        {{"/AX", "logoff", "/P", "60"}, false, 0, {}},
        {{"/P", "1:00:00", "/AX", "POWEROFF"}, true, 0, {.period = 3600, .autoExit = 5}},
        {{"/AX", "LOGOFF"}, true, 0, {.autoExit = 2}},
        {{"/AX", "REBOOT"}, true, 0, {.autoExit = 3}},
        {{"/ax", "SHUTDOWN"}, true, 0, {.autoExit = 4}},
        {{"/AX"}, true, 0, {.autoExit = 1}},
        {{"/AX", "/SM"}, true, 0, {.autoExit = 1, .startMinimized = 1}},
        {{"LOGOFF"}, false, 0, {}},
        {{"/P"}, false, 1, {}},
        {{"/P", "0", "/OFILE"}, false, 2, {}},
        {{"/P", "86400"}, false, 1, {}},
        {{"/P", "9999"}, true, 0, {.period = 9999}},
        {{"/P", "5:00"}, true, 0, {.period = 5}},
        {{"/P", "10:00"}, true, 0, {.period = 600}},
        {{"/P", "100:00:00"}, true, 0, {.period = 360000}},
        {{"/P", "1234:56"}, true, 0, {.period = 2096}},
        {{"/P", "-5"}, false, 1, {}},
        {{"/P", "abc"}, false, 1, {}},
        {{"/P", "99999999999:00:00"}, true, 0, {.period = 2147483647}},
        {{"/AR", "/AR"}, false, 0, {}},
        {{"/OFILE", "/AR"}, false, 0, {}},
        {{"/OFILE", ""}, false, 1, {}},
        {{"/OFFORM", ""}, false, 1, {}},
        {{"/OFFORM"}, false, 1, {}},
        {{"/O", "/SM", "/OFILE", "take *d.wav", "/OFFORM", "CD quality"},
         true,
         0,
         {.overwrite = 1, .startMinimized = 1, .file = "take *d.wav", .format = "CD quality"}},
        {{"/ofile", "/o"}, false, 0, {}},
        {{"/o", "/ofile", "x.wav"}, true, 0, {.overwrite = 1, .file = "x.wav"}},
        {{"/Sm"}, true, 0, {.startMinimized = 1}},
        {{"/X"}, false, 0, {}},
        {{"/AR", "extra"}, false, 0, {}},
        {{"/\xC3\x84R"}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Join(c.args));
        // A new recorder for each row keeps the count below limited to that line.
        ScriptedMessageBoxes boxes;
        CCommandLineOptions o(c.args, boxes, nullptr);
        EXPECT_EQ(o.Refused(), !c.accepted);
        EXPECT_EQ(o.IncorrectCount(), c.incorrect);
        // One window covers the whole line, however many parameters were incorrect.
        EXPECT_EQ(boxes.Count(), c.accepted ? 0u : 1u);
        // A refused line must leave nothing half applied: in "/AR extra" the first word is valid,
        // yet AutoRecord has to be 0 afterwards.
        const Expected want = c.accepted ? c.fields : Expected{};
        EXPECT_EQ(o.Period, want.period);
        EXPECT_EQ(o.AutoRecord, want.autoRecord);
        EXPECT_EQ(o.AutoExit, want.autoExit);
        EXPECT_EQ(o.Overwrite, want.overwrite);
        EXPECT_EQ(o.StartMinimized, want.startMinimized);
        EXPECT_EQ(o.OutputFileName, want.file);
        EXPECT_EQ(o.OutputFormatName, want.format);
        // An empty line is accepted but does not count as present, which separates a plain start
        // from one with options.
        EXPECT_EQ(o.Present, c.accepted && !c.args.empty() ? 1 : 0);
    }
}

// The rows show that text of up to four characters is read as a plain leading number, so "1:00" is
// 1 and not 60. Longer text needs a colon third from the end, with two digits read on each side of
// it: "1234:56" gives 34 * 60 + 56 = 2096, and "86400" gives 0. The leading space in " 1:00" makes
// it five characters long, hence 60.
TEST(CommandLineOptions, PeriodReading) {
    const struct {
        const char* text;
        std::int32_t seconds;
    } rows[] = {{"", 0},
                {"3600", 3600},
                {"1:00", 1},
                {"1:00:00", 3600},
                {"10:00", 600},
                {"100:00:00", 360000},
                {"1234:56", 2096},
                {"86400", 0},
                {"0:05", 0},
                {"00:05", 5},
                {"2:3:4", 0},
                {"1:2:03:04", 3784},
                {"x1:00:00", 0},
                {" 1:00", 60},
                {"12345:", 0},
                {"-1:00:00", -3600},
                {"\xC3\xA9:00:00", 0},
                {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(CCommandLineOptions::ReadPeriod(row.text), row.seconds) << row.text;
}

TEST(CommandLineOptions, MainArgumentsSkipTheProgramPath) {
    ScriptedMessageBoxes boxes;
    // The count of 2 includes the program path, so only "/SM" is parsed; with a count of 1 the
    // result is that of an empty line.
    const char* argv[] = {"/usr/bin/tapewise", "/SM", nullptr};
    CCommandLineOptions o(2, argv, boxes, nullptr);
    EXPECT_EQ(o.StartMinimized, 1);
    EXPECT_EQ(o.Present, 1);
    const char* bare[] = {"/usr/bin/tapewise", nullptr};
    CCommandLineOptions none(1, bare, boxes, nullptr);
    EXPECT_EQ(none.Present, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(CommandLineOptions, ARefusedLineShowsTheUsageWindowAndTellsTheTerminal) {
    ScriptedMessageBoxes boxes;
    std::ostringstream terminal;
    CCommandLineOptions o({"/P", "0", "/OFILE"}, boxes, &terminal);
    ASSERT_EQ(boxes.Count(), 1u);
    const ShownBox box = boxes.Shown()[0];
    EXPECT_TRUE(box.longText);
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    const std::string usage = LoadTextResource(kUsageTextId);
    // Without this check, an empty resource would let the comparison below pass with an empty
    // window.
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(box.text, usage);
    EXPECT_EQ(box.caption, CCommandLineOptions::UsageCaption(2));
    // Position 0 means that the output begins with the caption, followed by a blank line.
    EXPECT_EQ(terminal.str().find(box.caption + "\n\n"), 0u);
    EXPECT_NE(terminal.str().find("Usage: Tapewise [/AR]"), std::string::npos);
    // The window gets the resource text unchanged, while the terminal copy must have no carriage
    // returns.
    EXPECT_EQ(terminal.str().find('\r'), std::string::npos);
}

TEST(CommandLineOptions, HelpShowsTheUsageAsHelpOnStandardOutput) {
    const std::string usage = LoadTextResource(kUsageTextId);
    ASSERT_FALSE(usage.empty());
    // A help word wins wherever it stands, after valid options as well as after the incorrect "/P
    // 0", and the options before it are not applied.
    for (const std::vector<std::string>& line : {std::vector<std::string>{"/?"},
                                                 {"-h"},
                                                 {"--help"},
                                                 {"/AR", "/P", "60", "--help"},
                                                 {"/P", "0", "-h"}}) {
        SCOPED_TRACE(Join(line));
        ScriptedMessageBoxes boxes;
        std::ostringstream terminal, help;
        CCommandLineOptions o(line, boxes, &terminal, &help);
        EXPECT_TRUE(o.HelpAsked());
        EXPECT_TRUE(o.Refused()) << "nothing starts from a line that asks for help";
        EXPECT_EQ(o.AutoRecord, 0);
        EXPECT_EQ(o.Period, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        const ShownBox box = boxes.Shown()[0];
        EXPECT_TRUE(box.longText);
        EXPECT_EQ(box.caption, CCommandLineOptions::kHelpCaption);
        EXPECT_EQ(box.icon, MsgIcon::Information);
        EXPECT_EQ(box.text, usage);
        EXPECT_EQ(terminal.str(), "") << "help is no error";
        EXPECT_EQ(help.str().rfind("Usage: Tapewise [/AR]", 0), 0u) << help.str();
        EXPECT_EQ(help.str().find('\r'), std::string::npos);
    }
    // Only these spellings: "/h" and "-?" stay unknown options.
    for (const char* other : {"/h", "-?", "--HELP", "help"}) {
        // Unlike the slash options, the help words are matched with their exact case, so "--HELP"
        // is reported on the terminal as an error.
        ScriptedMessageBoxes boxes;
        std::ostringstream terminal, help;
        CCommandLineOptions o({other}, boxes, &terminal, &help);
        EXPECT_FALSE(o.HelpAsked()) << other;
        EXPECT_EQ(help.str(), "") << other;
        EXPECT_NE(terminal.str(), "") << other;
    }
}

TEST(CommandLineOptions, UsageCaptionsNameTheReason) {
    // The texts are the program's own: a table without them is a fault, not a machine's lack.
    ASSERT_TRUE(HasString(1129) && HasString(1130))
        << "the string table lacks the command-line texts 1129 and 1130";
    EXPECT_EQ(CCommandLineOptions::UsageCaption(1), "Tapewise - 1 incorrect parameter found.");
    EXPECT_EQ(CCommandLineOptions::UsageCaption(2), "Tapewise - 2 incorrect parameters found.");
    EXPECT_EQ(CCommandLineOptions::UsageCaption(0), "Tapewise - Incorrect command-line options");
    ScriptedMessageBoxes boxes;
    // The lowercase word refuses the line without adding to the count, so the caption is the
    // general one used for 0.
    CCommandLineOptions o({"/AX", "logoff", "/P", "60"}, boxes, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Tapewise - Incorrect command-line options");
}

}  // namespace

/*
 * Checks the long texts that LoadTextResource returns for the usage, help and welcome numbers. A
 * parameterised test holds all three to the same form: not empty, CR LF line ends, no zero byte.
 * The later tests look at each text's wording and rely on that form, since they search for "\r\n"
 * to find where lines begin and end.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/TextResources.h"

namespace tw {
namespace {

// Every line, the last one included, ends with CR LF; no LF or CR stands alone.
::testing::AssertionResult EveryLineEndsWithCrLf(const std::string& text) {
    // The size test comes first because size() - 2 would wrap around for a shorter text.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return ::testing::AssertionFailure() << "the last line does not end with CR LF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In "a\r\n\nb\r\n" the LF at byte 3 follows another LF, not a CR, and is reported as
        // bare.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return ::testing::AssertionFailure() << "bare LF at byte " << i;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return ::testing::AssertionFailure() << "bare CR at byte " << i;
    }
    return ::testing::AssertionSuccess();
}

class EveryTextResource : public ::testing::TestWithParam<unsigned> {};

TEST_P(EveryTextResource, IsNonEmptyWithCrLfLineEnds) {
    const std::string text = LoadTextResource(GetParam());
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(EveryLineEndsWithCrLf(text));
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

// A new text resource gets the common checks only once its number is added to this list.
INSTANTIATE_TEST_SUITE_P(Texts, EveryTextResource,
                         ::testing::Values(kUsageTextId, kHelpTextId, kWelcomeTextId));

TEST(TextResources, UnknownNumbersGiveEmptyText) {
    // 1 and 1144 are numbers in the string table, yet they give nothing here: the two kinds of
    // resource are numbered separately.
    for (unsigned id : {0u, 1u, 136u, 139u, 152u, 154u, 1144u})
        EXPECT_EQ(LoadTextResource(id), "") << id;
}

TEST(TextResources, UsageTextKeepsTheSyntaxAndSpeaksOfLinux) {
    const std::string usage = LoadTextResource(kUsageTextId);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(
        usage.rfind(
            "Usage: Tapewise [/AR] [/P period [/AX [exit_mode]]] [/OFILE output_file_name]\r\n"
            "\t[/OFFORM output_file_format_name]\r\n",
            0),
        0u);
    // The CR LF put in front of each option requires it to begin a line, so a mention inside a
    // sentence does not count.
    for (const char* option : {"/AR - ", "/AX [exit_mode] - ", "/SM - ", "/P period - ", "/O - ",
                               "/OFILE output_file_name - ", "/OFFORM output_file_format_name - "})
        EXPECT_NE(usage.find(std::string("\r\n") + option), std::string::npos) << option;
    EXPECT_EQ(usage.find("Windows 98"), std::string::npos);
    EXPECT_EQ(usage.find("Windows98"), std::string::npos);
    EXPECT_EQ(usage.find("Windows NT"), std::string::npos);
    EXPECT_EQ(usage.find("SndRec32"), std::string::npos);
    EXPECT_EQ(usage.find("44000"), std::string::npos);
    EXPECT_NE(usage.find("PCM 44100Hz 16bit Stereo"), std::string::npos);
    EXPECT_NE(usage.find("\"Save As\""), std::string::npos);
}

TEST(TextResources, HelpTextHasItsChaptersAndLeadsIntoTheUsage) {
    const std::string help = LoadTextResource(kHelpTextId);
    std::size_t at = help.find("Contents:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(help.find("Tapewise Help"), std::string::npos);
    // Each chapter heading appears once in the contents and once as the chapter itself.
    for (const char* chapter : {"I.   Introduction", "II.  Main window", "III. Options",
                                "IV.  Problems and limitations", "V.   COMMAND-LINE Usage"}) {
        const std::size_t listed = help.find(chapter, at);
        ASSERT_NE(listed, std::string::npos) << chapter;
        // Starting one byte past the entry leaves out the line end before it, so the contents
        // entry cannot be taken for the chapter heading.
        const std::size_t heading = help.find(std::string("\r\n") + chapter + "\r\n", listed + 1);
        EXPECT_NE(heading, std::string::npos) << chapter;
        // Moves on to the contents entry, not the heading; from the heading, the next search would
        // skip the rest of the contents. This also checks the order of the entries.
        at = listed;
    }
    // The Help window appends the usage text: the help text ends with an empty line.
    EXPECT_EQ(help.compare(help.size() - 4, 4, "\r\n\r\n"), 0);
}

TEST(TextResources, WelcomeTextIsTheThirteenLines) {
    const std::string welcome = LoadTextResource(kWelcomeTextId);
    EXPECT_EQ(welcome.rfind("Welcome to Tapewise\r\n\r\nA few important notes:\r\n", 0), 0u);
    std::size_t lines = 0;
    // Each line ends with CR LF, so counting the pairs counts the lines, empty ones included; at +
    // 2 steps over the pair just found.
    for (std::size_t at = welcome.find("\r\n"); at != std::string::npos;
         at = welcome.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 13u);
    EXPECT_NE(welcome.find("\r\n- pressing F1 key you can open help\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tw

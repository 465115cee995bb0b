/*
 * Covers the way from a command text to a program start: references in the path are expanded, the
 * parameter text is split into arguments, and StartProgram does both and hands the result to a
 * shell object. The expansion and splitting tests are tables of input and expected output, with
 * variables coming from Lookup or from the process environment. The last test uses a FakeShell,
 * which records the request and returns a queued result.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/shell/ArgumentSplitting.h"
#include "platform/shell/EnvironmentExpansion.h"
#include "platform/shell/FakeShell.h"
#include "platform/shell/ProgramStart.h"

namespace tw {
namespace {

struct ExpansionCase {
    const char* text;
    const char* expected;
};

// PCT holds text that is itself a reference, to show that one pass is made. EMPTY is set but
// empty, which must differ from a name that is not set.
const std::map<std::string, std::string> kEnvironment = {
    {"HOME", "/home/ann"}, {"MIXER", "pavucontrol"}, {"EMPTY", ""},
    {"_x1", "under"},      {"PCT", "%HOME%"},        {"A", "a"}};

// An empty optional means that the name is not set and its reference stays as written; an empty
// string removes the reference.
std::optional<std::string> Lookup(const std::string& name) {
    const auto it = kEnvironment.find(name);
    if (it == kEnvironment.end()) return std::nullopt;
    return it->second;
}

TEST(EnvironmentExpansion, ExpandsTheThreeNotationsAndLeavesEverythingElse) {
    const ExpansionCase cases[] = {
        {"", ""},
        {"pavucontrol", "pavucontrol"},
        {"$HOME/bin/mixer", "/home/ann/bin/mixer"},
        {"${HOME}/bin/mixer", "/home/ann/bin/mixer"},
        {"%HOME%\\bin\\mixer", "/home/ann\\bin\\mixer"},
        {"$MIXER$MIXER", "pavucontrolpavucontrol"},
        {"${A}b", "ab"},
        {"$Ab", "$Ab"},  // the name is "Ab", which is not set
        {"$_x1-$A", "under-a"},
        {"x$EMPTY.y", "x.y"},  // set but empty
        // Unknown names stay as written, in every notation.
        {"$NOPE/x", "$NOPE/x"},
        {"${NOPE}/x", "${NOPE}/x"},
        {"%NOPE%/x", "%NOPE%/x"},
        // The closing % of an unknown reference starts nothing.
        {"%NOPE%HOME%", "%NOPE%HOME%"},
        // Not references at all.
        {"$", "$"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"$1", "$1"},
        {"${HOME", "${HOME"},
        {"${}", "${}"},
        {"%HOME", "%HOME"},
        {"% HOME%", "% HOME%"},
        {"$$HOME", "$/home/ann"},
        // Expanded values are not expanded again.
        {"$PCT", "%HOME%"},
        {"%PCT%", "%HOME%"},
    };
    for (const ExpansionCase& c : cases) {
        EXPECT_EQ(ExpandEnvironmentVariables(c.text, Lookup), c.expected) << "text: " << c.text;
    }
}

// Without a lookup argument the names come from the process environment. Both variables are put
// into a known state first, and the set one is removed again so that later tests do not see it.
TEST(EnvironmentExpansion, ReadsThisProcesssEnvironment) {
    ::setenv("TAPEWISE_TEST_MIXER_DIR", "/opt/mix", 1);
    ::unsetenv("TAPEWISE_TEST_UNSET");
    EXPECT_EQ(ExpandEnvironmentVariables("%TAPEWISE_TEST_MIXER_DIR%/m ${TAPEWISE_TEST_UNSET}"),
              "/opt/mix/m ${TAPEWISE_TEST_UNSET}");
    ::unsetenv("TAPEWISE_TEST_MIXER_DIR");
}

TEST(ArgumentSplitting, SplitsOnBlanksAndGroupsQuotedText) {
    // Quotes group blanks and are then dropped, even inside a word. An empty pair gives an empty
    // argument, a doubled quote inside quotes stands for one quote, and an unclosed quote runs to
    // the end of the text.
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"--tab=4", {"--tab=4"}},
        {"  -a\t-b  c ", {"-a", "-b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"unclosed quote", {"unclosed quote"}},
        // Nothing is interpreted: these reach the program as they are.
        {"$(rm -rf x) ; `id` | > f", {"$(rm", "-rf", "x)", ";", "`id`", "|", ">", "f"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text), c.expected) << c.text;
}

TEST(ProgramStart, ExpandsThePathSplitsTheParametersAndStartsWithoutAShell) {
    ::setenv("TAPEWISE_TEST_MIXER_DIR", "/opt/mix", 1);
    FakeShell shell;
    // The queued failure shows that StartProgram passes the shell's error on, and that expanded is
    // filled in even when the start fails.
    shell.QueueResult({false, kShellFileNotFound, "No such file or directory"});
    std::string expanded;
    const ShellResult result = StartProgram(shell, "${TAPEWISE_TEST_MIXER_DIR}/mixer",
                                            "--tab=4 \"a b\" $HOME;x", &expanded);
    ::unsetenv("TAPEWISE_TEST_MIXER_DIR");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode, kShellFileNotFound);
    EXPECT_EQ(expanded, "/opt/mix/mixer");
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_FALSE(shell.Requests()[0].open);
    EXPECT_EQ(shell.Requests()[0].target, "/opt/mix/mixer");
    // Only the path is expanded; the parameters reach the program as written.
    EXPECT_EQ(shell.Requests()[0].arguments,
              (std::vector<std::string>{"--tab=4", "a b", "$HOME;x"}));
}

}  // namespace
}  // namespace tw

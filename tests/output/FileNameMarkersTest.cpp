// Date and time markers in file names, at a fixed instant: 22 February 2010, 22:31:19.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "output/FileNameMarkers.h"
#include "tests/output/OutputTestSupport.h"

namespace tw {
namespace {

using test::Instant;

// The date step runs first, so the time step also scans whatever the date step inserted. Swapping
// the two would change the result for a date separator that contains "*t".
std::string Expand(const std::string& text, const std::string& dateSep,
                   const std::string& timeSep) {
    return ExpandTime(ExpandDate(text, dateSep, false, Instant()), timeSep, Instant());
}

TEST(FileNameMarkers, ExpansionExamples) {
    struct Case {
        const char* text;
        const char* dateSep;
        const char* timeSep;
        const char* expected;
    };
    // The "*t" separator row shows both steps: the date step gives "2010*t02*t22.wav", then each
    // "*t" becomes "223119", which makes "20102231190222311922.wav".
    const Case cases[] = {
        {"out *d *t.wav", "-", "-", "out 2010-02-22 22-31-19.wav"},
        {"out *d *t.wav", "-", "", "out 2010-02-22 223119.wav"},
        {"out *d *t.wav", "", "-", "out 20100222 22-31-19.wav"},
        {"/rec/plain name.wav", "-", "-", "/rec/plain name.wav"},  // no markers
        {"*D *T.wav", "-", "-", "*D *T.wav"},                      // case-sensitive
        {"**d.wav", "-", "-", "*2010-02-22.wav"},                  // first asterisk stays
        {"*d and *d", "_", "-", "2010_02_22 and 2010_02_22"},      // one instant for all
        {"*t*t", "-", ":", "22:31:1922:31:19"},
        {"*d", "--", "-", "2010--02--22"},                 // longer separators
        {"*d.wav", "*d", "-", "2010*d02*d22.wav"},         // inserted text not rescanned
        {"*d.wav", "*t", "", "20102231190222311922.wav"},  // ... but the time step sees *t
        {"*d %Y.wav", "%", "%H", "2010%02%22 %Y.wav"},     // "%" shown literally
        {"*t", "-", "%%", "22%%31%%19"},
        {"*", "-", "-", "*"},
        {"", "-", "-", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.text, c.dateSep, c.timeSep), c.expected)
            << c.text << " / " << c.dateSep << " / " << c.timeSep;
    }
}

// Passing the order explicitly keeps these results independent of the locale. Only the named
// marker is replaced, so "*t" survives the first example.
TEST(FileNameMarkers, DateOrders) {
    EXPECT_EQ(
        ReplaceMarker("out *d *t.wav", "*d", DatePattern(DateOrder::DayMonthYear, "."), Instant()),
        "out 22.02.2010 *t.wav");
    EXPECT_EQ(ReplaceMarker("*d", "*d", DatePattern(DateOrder::MonthDayYear, "/"), Instant()),
              "02/22/2010");
    EXPECT_EQ(ReplaceMarker("*d", "*d", DatePattern(DateOrder::YearMonthDay, ""), Instant()),
              "20100222");
}

TEST(FileNameMarkers, DateOrderFromLocalePatterns) {
    struct Case {
        const char* pattern;
        DateOrder order;
    };
    // The order comes from the sequence of the day, month and year fields, whatever the
    // separators, flags or E and O modifiers between them. "%D" stands for "%m/%d/%y" and "%F" for
    // "%Y-%m-%d". A pattern with missing fields or an unsupported sequence falls back to year,
    // month, day.
    const Case cases[] = {
        {"%m/%d/%y", DateOrder::MonthDayYear},      // C, en_US
        {"%d.%m.%Y", DateOrder::DayMonthYear},      // de_DE
        {"%d/%m/%Y", DateOrder::DayMonthYear},      // en_GB, fr_FR
        {"%Y-%m-%d", DateOrder::YearMonthDay},      // sv_SE
        {"%Y年%m月%d日", DateOrder::YearMonthDay},  // ja_JP
        {"%e.%m.%Y", DateOrder::DayMonthYear},
        {"%-d.%-m.%Y", DateOrder::DayMonthYear},
        {"%Od/%Om/%Ey", DateOrder::DayMonthYear},
        {"%m.%d.%Y", DateOrder::MonthDayYear},
        {"%D", DateOrder::MonthDayYear},
        {"%F", DateOrder::YearMonthDay},
        {"%y-%d-%m", DateOrder::YearMonthDay},   // no order of ours: the default
        {"%%d %m %Y", DateOrder::YearMonthDay},  // "%%d" is no day
        {"%H:%M", DateOrder::YearMonthDay},
        {"", DateOrder::YearMonthDay},
        {"%", DateOrder::YearMonthDay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateOrderFromPattern(c.pattern), c.order) << c.pattern;
    }
}

TEST(FileNameMarkers, SystemOrderFollowsTheUserLocale) {
    const char* saved = std::getenv("LC_ALL");
    // setenv may invalidate the pointer getenv returned, so the value is copied first. Afterwards
    // saved only tells whether the variable was set, which decides between restoring and removing
    // it.
    const std::string savedValue = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);  // D_FMT "%m/%d/%y"
    EXPECT_EQ(SystemDateOrder(), DateOrder::MonthDayYear);
    // With true the order follows the locale, here month first; with false it is year first even
    // under the same locale.
    EXPECT_EQ(ExpandDate("*d", "-", true, Instant()), "02-22-2010");
    EXPECT_EQ(ExpandDate("*d", "-", false, Instant()), "2010-02-22");
    ::setenv("LC_ALL", "xx_NOWHERE.bogus", 1);  // a locale that cannot be loaded
    // A locale that fails to load gives the default order instead of an error.
    EXPECT_EQ(SystemDateOrder(), DateOrder::YearMonthDay);
    if (saved) {
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
}

TEST(FileNameMarkers, FormattedTextLongerThan127CharactersBecomesEmpty) {
    EXPECT_EQ(FormatTime(std::string(127, 'x'), Instant()), std::string(127, 'x'));
    EXPECT_EQ(FormatTime(std::string(128, 'x'), Instant()), "");
    // Two separators of 60 characters plus 8 digits make 128, one over the limit, so the marker is
    // replaced by nothing and "ab" remains.
    EXPECT_EQ(Expand("a*db", std::string(60, '-'), "-"), "ab");
}

TEST(FileNameMarkers, ZeroByteInASeparatorIsKeptLikeAnyOtherCharacter) {
    // A separator read from a hand-edited settings file may hold a zero byte; the fields
    // after it must not be lost (the output location then refuses the name as a whole).
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal; a plain C string would end at the zero
    // byte.
    EXPECT_EQ(ExpandDate("a*db", "-\0-"s, false, Instant()), "a2010-\0-02-\0-22b"s);
    // The expected text is joined from pieces because "\031" in one literal would be read as a
    // single octal escape.
    EXPECT_EQ(ExpandTime("*t", "\0"s, Instant()), "22"s + '\0' + "31" + '\0' + "19");
    EXPECT_EQ(FormatTime("%H\0\0%M"s, Instant()), "22"s + '\0' + '\0' + "31");
    EXPECT_EQ(FormatTime("\0"s, Instant()), "\0"s);
    // The 127-character limit counts the zero bytes.
    EXPECT_EQ(FormatTime(std::string(63, 'x') + '\0' + std::string(63, 'y'), Instant()).size(),
              127u);
    // 64 + 1 + 63 is 128 characters, one too many, while the 63 + 1 + 63 above just fits.
    EXPECT_EQ(FormatTime(std::string(64, 'x') + '\0' + std::string(63, 'y'), Instant()), "");
    EXPECT_EQ(FormatTime(std::string(127, 'x') + '\0', Instant()), "");
    EXPECT_EQ(FormatTime("%p"s, Instant()), "PM") << "an ordinary short result";
}

TEST(FileNameMarkers, NowFormsReadTheClock) {
    // The current time can't be predicted, so only the shape is checked. regex_match must cover
    // the whole string, so stray text before or after the fields would fail.
    EXPECT_TRUE(std::regex_match(FormatNow("%Y.%m.%d %H:%M:%S"),
                                 std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})")));
    EXPECT_TRUE(std::regex_match(ExpandTime(ExpandDate("*d *t", "-", false), "-"),
                                 std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2})")));
}

}  // namespace
}  // namespace tw

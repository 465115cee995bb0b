/*
 * Turns the argument list into option fields, or refuses the whole line and shows the usage.
 * Parse() looks up each option separately and counts the arguments it accounts for; the line
 * passes only if no value was bad and that count equals the number of arguments. The constructor
 * then checks for a help request, which overrides an accepted line, and sends the usage first to a
 * stream and then to the message window. Fields are cleared on refusal, while the counts and flags
 * stay readable.
 */
#include "app/CCommandLineOptions.h"

#include <iostream>
#include <limits>
#include <optional>

#include "platform/profile/DecimalText.h"
#include "platform/profile/ProfileStore.h"
#include "resources/StringTable.h"
#include "resources/TextResources.h"

namespace tw {
namespace {

// Position of the first argument equal to `option` without regard to letter case. Option
// names are ASCII, so comparing byte by byte is right for UTF-8 arguments too.
std::optional<std::size_t> Find(const std::vector<std::string>& arguments,
                                std::string_view option) {
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (NamesEqual(arguments[i], option)) return i;
    return std::nullopt;
}

// Byte offsets where each UTF-8 character of `text` begins, plus text.size() at the end.
// A byte that is not a valid start counts as a character of its own.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    // For the bytes C3 A9 3A the result is {0, 2, 3}: a two-byte character, a colon and the end.
    // Empty text gives {0}, so the size less one is the number of characters.
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < text.size()) {
        starts.push_back(i);
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 1;
        // A sequence cut off by the end of the text counts as one byte, which also keeps the loop
        // below from reading past the end.
        if (i + length > text.size()) length = 1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
        i += length;
    }
    starts.push_back(text.size());
    return starts;
}

// Replaces the first "%i" only; a text without one stays as it is.
void ReplaceCount(std::string& text, int count) {
    const std::size_t at = text.find("%i");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
}

}  // namespace

std::ostream* CCommandLineOptions::DefaultTerminal() { return &std::cerr; }
std::ostream* CCommandLineOptions::DefaultHelpTerminal() { return &std::cout; }

// Compares exactly, so "-H" is no help request, unlike the option names, whose case is ignored.
bool CCommandLineOptions::IsHelpOption(std::string_view argument) {
    return argument == "/?" || argument == "-h" || argument == "--help";
}

// Fields are picked by their distance from the end, counted in characters rather than bytes.
// "10:00" has 5 characters: the third from the end is the colon, seconds are "00" and minutes
// "10", giving 600. "1:00:00" has 7, so the sixth from the end is checked as well and the "1"
// before it adds 3600.
std::int32_t CCommandLineOptions::ReadPeriod(std::string_view text) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t n = starts.size() - 1;  // characters
    if (n == 0) return 0;
    // Up to four characters are read as plain seconds, even with a colon among them, which is why
    // "1:00" gives 1 and not 60.
    if (n <= 4) return ReadDecimal(text);
    // Character k from the end (1 = last) begins at starts[n - k].
    const auto fromEnd = [&](std::size_t k) {
        return text.substr(starts[n - k], starts[n - k + 1] - starts[n - k]);
    };
    const auto span = [&](std::size_t firstFromEnd, std::size_t lastFromEnd) {
        return text.substr(starts[n - firstFromEnd],
                           starts[n - lastFromEnd + 1] - starts[n - firstFromEnd]);
    };
    if (fromEnd(3) != ":") return 0;
    // The 64-bit factor keeps the sum from overflowing before it is clamped to the 32-bit range
    // below.
    std::int64_t total = ReadDecimal(span(2, 1)) + std::int64_t{60} * ReadDecimal(span(5, 4));
    if (n >= 7 && fromEnd(6) == ":")
        total += std::int64_t{3600} * ReadDecimal(text.substr(0, starts[n - 6]));
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(total > kMax ? kMax : total < kMin ? kMin : total);
}

std::string CCommandLineOptions::UsageCaption(int incorrect) {
    std::string reason;
    if (incorrect >= 1) {
        reason = LoadString(incorrect == 1 ? 1137 : 1129);
        ReplaceCount(reason, incorrect);
    } else {
        // No value was bad, so the line was refused because arguments were left over or counted
        // twice.
        reason = LoadString(1130);
    }
    return LoadString(1) + " - " + reason;
}

CCommandLineOptions::CCommandLineOptions(const std::vector<std::string>& arguments,
                                         MessageBoxes& boxes, std::ostream* terminal,
                                         std::ostream* helpTerminal) {
    Parse(arguments);
    // Looks at every argument, including one that stands as an option's value: "/OFILE -h" asks
    // for help too.
    for (const std::string& argument : arguments) help_ = help_ || IsHelpOption(argument);
    // A refused line was already cleared by Parse(); this clears one that parsed well but also
    // asked for help, so no option of it takes effect.
    if (help_ && !refused_) Clear();
    refused_ = refused_ || help_;
    if (!refused_) return;
    const std::string caption = help_ ? kHelpCaption : UsageCaption(incorrect_);
    const std::string usage = LoadTextResource(kUsageTextId);
    std::ostream* out = help_ ? helpTerminal : terminal;
    if (out != nullptr) {
        std::string plain = usage;  // the resource's lines end in CR LF; a terminal wants LF
        std::erase(plain, '\r');
        // Help is the whole output, as asked; a refusal says why first.
        if (!help_) *out << caption << "\n\n";
        *out << plain << std::flush;
    }
    boxes.ShowLongText(caption, usage, help_ ? MsgIcon::Information : MsgIcon::Warning);
}

// With argc of 0 or 1 the list is empty, and argv + 1 is never formed.
CCommandLineOptions::CCommandLineOptions(int argc, const char* const* argv, MessageBoxes& boxes,
                                         std::ostream* terminal, std::ostream* helpTerminal)
    : CCommandLineOptions(
          argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>(),
          boxes, terminal, helpTerminal) {}

void CCommandLineOptions::Clear() {
    OutputFileName.clear();
    OutputFormatName.clear();
    Period = 0;
    AutoRecord = 0;
    AutoExit = 0;
    Overwrite = 0;
    StartMinimized = 0;
    Present = 0;
}

void CCommandLineOptions::Parse(const std::vector<std::string>& arguments) {
    Clear();
    incorrect_ = 0;
    consumed_ = 0;
    const auto valueAfter = [&](std::size_t at) -> const std::string* {
        return at + 1 < arguments.size() ? &arguments[at + 1] : nullptr;
    };

    // Kept apart from AutoRecord because Clear() resets that field when the line is refused.
    autoRecordGiven_ = Find(arguments, "/AR").has_value();
    if (autoRecordGiven_) {
        AutoRecord = 1;
        ++consumed_;
    }
    if (const auto at = Find(arguments, "/AX")) {
        AutoExit = 1;
        ++consumed_;
        // The word after /AX is optional. One that matches no mode is left uncounted: "/AX /SM"
        // still passes, as /SM counts itself, while "/AX reboot" counts 1 of 2 arguments and is
        // refused.
        if (const std::string* mode = valueAfter(*at)) {
            static constexpr std::string_view kModes[] = {"LOGOFF", "REBOOT", "SHUTDOWN",
                                                          "POWEROFF"};
            for (int m = 0; m < 4; ++m) {
                if (*mode == kModes[m]) {
                    // Index 0 to 3 becomes 2 to 5, so REBOOT at index 1 gives 3.
                    AutoExit = 2 + m;
                    ++consumed_;
                    break;
                }
            }
        }
    }
    if (Find(arguments, "/SM")) {
        StartMinimized = 1;
        ++consumed_;
    }
    if (Find(arguments, "/O")) {
        Overwrite = 1;
        ++consumed_;
    }
    if (const auto at = Find(arguments, "/P")) {
        if (const std::string* value = valueAfter(*at)) Period = ReadPeriod(*value);
        // A missing value leaves Period at 0 from Clear(), so it is caught here together with a
        // bad one.
        if (Period < 1)
            ++incorrect_;
        else
            consumed_ += 2;
    }
    const auto nameOption = [&](std::string_view option, std::string& field) {
        if (const auto at = Find(arguments, option)) {
            if (const std::string* value = valueAfter(*at)) field = *value;
            if (field.empty())
                ++incorrect_;
            else
                consumed_ += 2;
        }
    };
    nameOption("/OFILE", OutputFileName);
    nameOption("/OFFORM", OutputFormatName);

    // The totals expose leftovers and overlaps alike. "/SM /SM" counts 1 of 2, since only the
    // first occurrence is found; "/OFILE /AR" counts 3 of 2, since /AR serves as both name and
    // option.
    refused_ = incorrect_ != 0 || static_cast<std::size_t>(consumed_) != arguments.size();
    if (refused_) {
        Clear();
        return;
    }
    // An empty line is accepted too, with 0 of 0 consumed, but isn't marked present.
    Present = consumed_ > 0 ? 1 : 0;
}

}  // namespace tw

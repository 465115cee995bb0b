/*
 * Splits settings text into lines, edits single lines and joins them again. The lines are the only
 * store: each lookup parses them afresh, so there is no index to keep in step with edits. An LF is
 * dropped on splitting, a CR stays as the last character of its line, and finalLineEnd_ records
 * whether the last line had an LF. Without edits, Text() therefore gives back the input byte for
 * byte.
 */
#include "platform/profile/ProfileDocument.h"

#include "platform/profile/ProfileStore.h"

namespace tw {
namespace {

constexpr std::size_t npos = std::string::npos;

// Unquote removes exactly one pair of marks, so a value that already has a pair gets a second: "a"
// is stored as ""a"" and reads back as "a". The size test leaves a lone quotation mark alone in
// both functions.
std::string QuoteIfNeeded(std::string_view value) {
    const bool blankAtEnd = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                               value.back() == ' ' || value.back() == '\t');
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (blankAtEnd || quoted) return "\"" + std::string(value) + "\"";
    return std::string(value);
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

ProfileDocument::ProfileDocument(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Only a last line without LF gets here. A text that ends in LF leaves the loop with start
        // at its size, so no empty extra line appears.
        if (end == npos) {
            lines_.emplace_back(text.substr(start));
            finalLineEnd_ = false;
            break;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    crlf_ = !lines_.empty() && !lines_.front().empty() && lines_.front().back() == '\r';
}

std::string_view ProfileDocument::Content(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// "[]" gives an empty name, which is not the same as no value: it still opens a section. The
// returned view points into the caller's text.
std::optional<std::string_view> ProfileDocument::SectionName(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.find(']');
    if (close == npos) return std::nullopt;
    return TrimBlanks(trimmed.substr(1, close - 1));
}

// The views point into content, and valueOffset counts from the start of content rather than of
// the trimmed text, so that Set can cut the stored line there. For "  Rate = 48" the key is "Rate"
// and valueOffset is 9.
std::optional<ProfileDocument::KeyLine> ProfileDocument::ParseKeyLine(std::string_view content) {
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
        trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == npos) return std::nullopt;
    const std::string_view key = TrimBlanks(content.substr(0, equals));
    if (key.empty()) return std::nullopt;
    std::size_t valueOffset = equals + 1;
    while (valueOffset < content.size() &&
           (content[valueOffset] == ' ' || content[valueOffset] == '\t'))
        ++valueOffset;
    // Trimming comes before unquoting, so blanks inside the quotation marks survive.
    return KeyLine{key, Unquote(TrimBlanks(content.substr(valueOffset))), valueOffset};
}

// Each section header sets inSection anew, so repeated sections are searched too, while keys above
// the first header never match. A '[' without ']' is no header and leaves the current section
// open.
std::size_t ProfileDocument::FindKey(std::string_view section, std::string_view key) const {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view content = Content(lines_[i]);
        if (const auto name = SectionName(content)) {
            inSection = NamesEqual(*name, section);
            continue;
        }
        if (!inSection) continue;
        const auto line = ParseKeyLine(content);
        if (line && NamesEqual(line->key, key)) return i;
    }
    return npos;
}

std::optional<std::string> ProfileDocument::Get(std::string_view section,
                                                std::string_view key) const {
    const std::size_t index = FindKey(section, key);
    if (index == npos) return std::nullopt;
    // FindKey returns only lines that ParseKeyLine accepted, so the optional holds a value here.
    return std::string(ParseKeyLine(Content(lines_[index]))->value);
}

std::string ProfileDocument::WithLineEnd(std::string line) const {
    if (crlf_) line += '\r';
    return line;
}

void ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    const std::string stored = QuoteIfNeeded(value);

    if (const std::size_t index = FindKey(section, key); index != npos) {
        std::string& line = lines_[index];
        // The cut below drops the CR along with the old value, so it is noted first. The line
        // keeps its own ending whatever crlf_ says: "Rate = 48" with a CR, set to 96, becomes
        // "Rate = 96" with a CR.
        const bool hadCr = !line.empty() && line.back() == '\r';
        const std::size_t valueOffset = ParseKeyLine(Content(line))->valueOffset;
        line = line.substr(0, valueOffset) + stored;
        if (hadCr) line += '\r';
        return;
    }

    std::string newLine = WithLineEnd(std::string(key) + "=" + stored);
    // The first section of that name: add after its last line that is neither blank nor a
    // comment (comments at the end of a section usually introduce the next one).
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(Content(lines_[i]));
        if (!name || !NamesEqual(*name, section)) continue;
        // Starting at the header puts the key directly below it when the section is empty. With
        // the lines "[A]", "x=1", "", "; next", "[B]", last ends at 1 and the new line goes in at
        // index 2.
        std::size_t last = i;
        for (std::size_t j = i + 1; j < lines_.size(); ++j) {
            const std::string_view content = Content(lines_[j]);
            if (SectionName(content)) break;
            const std::string_view trimmed = TrimBlanks(content);
            if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') last = j;
        }
        // The new line becomes the last of the text and gets a line end even if the former last
        // line had none.
        if (last + 1 == lines_.size()) finalLineEnd_ = true;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(newLine));
        return;
    }
    // No section of that name exists. Text() ends the former last line with LF now that others
    // follow it.
    lines_.push_back(WithLineEnd("[" + std::string(section) + "]"));
    lines_.push_back(std::move(newLine));
    finalLineEnd_ = true;
}

std::string ProfileDocument::Text() const {
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines_) size += line.size() + 1;
    text.reserve(size);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        if (i + 1 < lines_.size() || finalLineEnd_) text += '\n';
    }
    return text;
}

}  // namespace tw

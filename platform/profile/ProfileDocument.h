#pragma once
// The text of a settings file, parsed line by line, with lookup and in-place editing that keep
// every other line as it is.
//
// How the text is read:
// - "[name]" (blanks around it allowed) opens a section; text after the ']' is ignored.
// - "key=value" inside a section holds one value; blanks around the key and the value are
//   not part of them, and one pair of double quotation marks enclosing the value is removed.
// - Lines that begin with ';' or '#' are comments. Any other line (no '=', an empty key, a
//   '[' without ']', keys before the first section) is kept but means nothing.
// - Section and key names match without regard to ASCII letter case. When a key occurs more
//   than once (also in repeated sections of the same name), the first occurrence counts.
// - Lines end in LF or CR LF; a missing final line end is accepted.
//
// How values are written: an existing key keeps its line up to the '=' and gets the new
// value; a missing key is added after the last line of the first section of that name that is
// neither blank nor a comment; a missing section is added at the end. A value that would not
// read back as itself (blanks at either end, or enclosed in quotation marks) is written in
// quotation marks. New lines use the line end of the first line of the text (LF for an empty text).
// The caller checks ProfileStore::IsStorable before Set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class ProfileDocument {
public:
    explicit ProfileDocument(std::string_view text);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

private:
    struct KeyLine {
        std::string_view key;
        std::string_view value;
        std::size_t valueOffset;  // where the value part (after '=' and its blanks) begins
    };

    static std::string_view Content(std::string_view line);  // without a trailing CR
    static std::optional<std::string_view> SectionName(std::string_view content);
    static std::optional<KeyLine> ParseKeyLine(std::string_view content);
    std::string WithLineEnd(std::string line) const;

    // Index of the first line holding the key in a section of that name, or npos.
    std::size_t FindKey(std::string_view section, std::string_view key) const;

    std::vector<std::string> lines_;  // without their LF
    bool finalLineEnd_ = true;
    bool crlf_ = false;
};

}  // namespace tw

/*
 * Builds the typed reads and writes of a settings store on the two virtual text operations,
 * ReadText and WriteText, so this code holds no state and knows nothing of where values are kept.
 * Numbers and records pass through the decimal and hexadecimal helpers, strings through
 * TruncateUtf8. The free functions at the end supply the rules for comparing, trimming and cutting
 * text.
 */
#include "platform/profile/ProfileStore.h"

#include "platform/profile/DecimalText.h"
#include "platform/profile/HexRecord.h"

namespace tw {
namespace {

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ProfileStore::WriteTexts(const std::vector<Entry>& entries) {
    bool all = true;
    for (const Entry& entry : entries)
        all = WriteText(entry.section, entry.key, entry.value) && all;
    return all;
}

std::int32_t ProfileStore::GetInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    const auto text = ReadText(section, key);
    if (!text || text->empty()) return defaultValue;
    return ReadDecimal(*text);
}

std::string ProfileStore::GetString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, std::size_t maxBytes) const {
    const auto text = ReadText(section, key);
    return TruncateUtf8(text ? std::string_view(*text) : defaultText, maxBytes);
}

bool ProfileStore::GetStruct(std::string_view section, std::string_view key, void* bytes,
                             std::size_t byteCount) const {
    const auto text = ReadText(section, key);
    return text && DecodeHexRecord(*text, bytes, byteCount);
}

bool ProfileStore::WriteStruct(std::string_view section, std::string_view key, const void* bytes,
                               std::size_t byteCount) {
    return WriteText(section, key, EncodeHexRecord(bytes, byteCount));
}

bool ProfileStore::IsStorable(std::string_view section, std::string_view key,
                              std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (section.empty() || key.empty()) return false;
    // TrimBlanks removes only spaces and tabs, so a line break at the end of a name is still found
    // here.
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.find('=') != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

std::string TruncateUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte dropped. With the bytes 61 C3 A9 and maxBytes 2, text[2] is a
    // continuation byte, so end steps back to 1 and only 61 is kept.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the sequence that would be split (at
    // most three: a longer run is not UTF-8, and is cut where the limit falls).
    for (int back = 0; back < 3 && end > 0; ++back) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
        --end;
    }
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = maxBytes;
    return std::string(text.substr(0, end));
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    // The result is a view into the caller's text and lives no longer than it does. For "  a b "
    // first is 2 and last is 4, giving the three characters "a b".
    return text.substr(first, last - first + 1);
}

}  // namespace tw

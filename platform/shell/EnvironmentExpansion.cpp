/*
 * Copies a text from left to right, replacing variable references with what the lookup returns. At
 * each "$" or "%" the loop measures a possible reference; a length of 0 means there is none, and
 * the character is copied as plain text. The second overload supplies a lookup that reads the
 * process environment.
 */
#include "platform/shell/EnvironmentExpansion.h"

#include <cstdlib>

namespace tw {
namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }

// Length of the name starting at text[pos], 0 when none starts there.
std::size_t NameLength(const std::string& text, std::size_t pos) {
    // The bounds test lets callers pass a position just past the end, as happens with a final "$"
    // or "%".
    if (pos >= text.size() || !NameStart(text[pos])) return 0;
    std::size_t end = pos + 1;
    while (end < text.size() && NameChar(text[end])) ++end;
    return end - pos;
}

}  // namespace

std::string ExpandEnvironmentVariables(const std::string& text, const EnvironmentLookup& lookup) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // referenceLength counts the name and its marks: for HOME it is 7 in the braced form, 5
        // after a bare "$" and 6 between percent signs.
        std::size_t nameStart = 0, nameLength = 0, referenceLength = 0;
        if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            nameStart = i + 2;
            nameLength = NameLength(text, nameStart);
            if (nameLength > 0 && nameStart + nameLength < text.size() &&
                text[nameStart + nameLength] == '}')
                referenceLength = nameLength + 3;
        } else if (c == '$') {
            nameStart = i + 1;
            nameLength = NameLength(text, nameStart);
            if (nameLength > 0) referenceLength = nameLength + 1;
        } else if (c == '%') {
            nameStart = i + 1;
            nameLength = NameLength(text, nameStart);
            if (nameLength > 0 && nameStart + nameLength < text.size() &&
                text[nameStart + nameLength] == '%')
                referenceLength = nameLength + 2;
        }
        if (referenceLength > 0) {
            if (const auto value = lookup(text.substr(nameStart, nameLength))) {
                out += *value;
                // Scanning goes on in the source text after the reference, so the inserted value
                // is never searched for references.
                i += referenceLength;
                continue;
            }
            // Not set: keep the reference as written and go on after it, so that its
            // closing "%" cannot start another reference.
            out.append(text, i, referenceLength);
            i += referenceLength;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string ExpandEnvironmentVariables(const std::string& text) {
    return ExpandEnvironmentVariables(text,
                                      [](const std::string& name) -> std::optional<std::string> {
                                          // A variable set to an empty text is still found, so its
                                          // reference disappears; only a null result counts as not
                                          // set.
                                          if (const char* value = std::getenv(name.c_str()))
                                              return std::string(value);
                                          return std::nullopt;
                                      });
}

}  // namespace tw

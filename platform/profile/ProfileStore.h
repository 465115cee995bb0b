#pragma once
// A sectioned key=value settings store (the "ini" form): named sections holding keys with text
// values. Section and key names match without regard to ASCII letter case.
//
// Implementations provide ReadText and WriteText; the typed operations below are built on
// them so that every store reads numbers, texts and records the same way.
//
// Contract of every implementation:
// - ReadText returns the value stored for the key, exactly as it was written, or nothing when
//   the section or the key is missing (or the store cannot be read at all).
// - WriteText creates the section and the key when missing and replaces the value of an
//   existing key, keeping everything else the store holds. It returns false, and changes
//   nothing, when the value cannot be stored: a section name, key or value that does not fit
//   the one-line form (see IsStorable), or a store that cannot be written.
// - A store is used by one thread at a time; it does no locking of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class ProfileStore {
public:
    struct Entry {
        std::string_view section;
        std::string_view key;
        std::string value;
    };

    virtual ~ProfileStore() = default;

    virtual std::optional<std::string> ReadText(std::string_view section,
                                                std::string_view key) const = 0;
    virtual bool WriteText(std::string_view section, std::string_view key,
                           std::string_view value) = 0;

    // WriteText for each entry in order, as one change where the store can make it one (the
    // file store replaces the file once). Entries that are not storable are skipped; the
    // others are still written. Returns true when every entry was written.
    virtual bool WriteTexts(const std::vector<Entry>& entries);

    // The value read as a decimal integer (ReadDecimal: leading blanks, sign, digits, 0 when
    // there are none); `defaultValue` when the key is missing or its value is empty.
    std::int32_t GetInt(std::string_view section, std::string_view key,
                        std::int32_t defaultValue) const;

    // The value, or `defaultText` when the key is missing; cut to at most `maxBytes` bytes
    // (never inside a UTF-8 sequence).
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultText, std::size_t maxBytes) const;

    // Reads a record stored in the hexadecimal record form (HexRecord.h) into `bytes`. Returns
    // false and leaves `bytes` untouched when the key is missing or its value is not exactly
    // 2 * byteCount + 2 hexadecimal digits with a matching checksum.
    bool GetStruct(std::string_view section, std::string_view key, void* bytes,
                   std::size_t byteCount) const;

    bool WriteStruct(std::string_view section, std::string_view key, const void* bytes,
                     std::size_t byteCount);

    // True when the names and the value can be stored: the section name is not empty and has
    // no ']'; the key is not empty, has no '=' and does not begin with '[', ';' or '#'; and
    // none of the three holds a line break or a NUL. Blanks around names are not significant.
    static bool IsStorable(std::string_view section, std::string_view key, std::string_view value);
};

// `text` cut to at most `maxBytes` bytes, shortened further so that no UTF-8 sequence is split.
std::string TruncateUtf8(std::string_view text, std::size_t maxBytes);

// ASCII case-insensitive equality of two names.
bool NamesEqual(std::string_view a, std::string_view b);

// A name without its leading and trailing blanks (spaces and tabs).
std::string_view TrimBlanks(std::string_view text);

}  // namespace tw

// The settings-file reader and writer on arbitrary file texts. The input is a file text,
// optionally followed by two zero bytes and "section\0key\0value" for one write. Checks that
// a written value reads back as itself from the new text, that the write changes at most two
// lines' worth of the file, and that reading typed values never fails on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/DecimalText.h"
#include "platform/profile/HexRecord.h"
#include "platform/profile/ProfileDocument.h"
#include "platform/profile/ProfileStore.h"

namespace {

std::size_t CountLines(std::string_view text) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(std::string_view("\0\0", 2));
    const std::string_view text = input.substr(0, split);

    const tw::ProfileDocument document(text);
    if (document.Text() != text) __builtin_trap();  // reading alone changes nothing
    for (const char* key : {"RunCounter", "FileName", "WAVEFORMATEX_EXT"}) {
        if (const auto value = document.Get("Others", key)) {
            tw::ReadDecimal(*value);
            std::uint8_t record[218];
            tw::DecodeHexRecord(*value, record, sizeof record);
            tw::TruncateUtf8(*value, 511);
        }
    }

    if (split == std::string_view::npos) return 0;
    std::string_view rest = input.substr(split + 2);
    const std::size_t a = rest.find('\0');
    if (a == std::string_view::npos) return 0;
    const std::string_view section = rest.substr(0, a);
    rest = rest.substr(a + 1);
    const std::size_t b = rest.find('\0');
    if (b == std::string_view::npos) return 0;
    const std::string_view key = rest.substr(0, b);
    const std::string_view value = rest.substr(b + 1);
    if (!tw::ProfileStore::IsStorable(section, key, value)) return 0;

    tw::ProfileDocument edited(text);
    edited.Set(section, key, value);
    const std::string written = edited.Text();
    const tw::ProfileDocument reread(written);
    const auto back = reread.Get(section, key);
    if (!back || *back != value) __builtin_trap();
    if (CountLines(written) > CountLines(text) + 3) __builtin_trap();
    return 0;
}

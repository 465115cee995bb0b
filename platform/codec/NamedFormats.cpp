/*
 * Keeps named formats in an ini section and merges them with a small built-in table. Names lists
 * the keys itself and passes each through ReadBytes and ParseFormat, so removed or damaged entries
 * drop out of the list. ReadBytes prefers the file and falls back to the table only when the file
 * has no such key. NameOf searches through the same two calls, while Save and Remove write through
 * ProfileFile. The object holds nothing but the path, so a change shows at the next call.
 */
#include "platform/codec/NamedFormats.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codec/UserConfigPath.h"
#include "platform/profile/HexRecord.h"
#include "platform/profile/ProfileFile.h"

namespace tw::codec {
namespace {

constexpr const char* kFileName = "formats.ini";
constexpr const char* kSection = "WaveFormats";

struct BuiltIn {
    const char* name;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint16_t bits;
};
constexpr BuiltIn kBuiltIn[] = {
    {"CD quality", 44100, 2, 16}, {"Radio quality", 22050, 1, 8}, {"Phone quality", 11025, 1, 8}};

// The keys of the [WaveFormats] section in file order. The profile layer reads single
// values only, so the keys are listed here and each value is then read through it.
std::vector<std::string> KeysOf(const std::string& path) {
    // A file that cannot be opened gives an empty list, which leaves Names with just the built-in
    // formats.
    std::vector<std::string> keys;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // The binary stream keeps the '\r' of a CRLF line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view content = TrimBlanks(line);
        if (content.empty() || content[0] == ';' || content[0] == '#') continue;
        if (content[0] == '[') {
            // A line without the closing bracket is no section header: the profile reader
            // ignores it and goes on with the section before, and so must the listing.
            const auto close = content.find(']');
            // Blanks inside the brackets do not count: "[ WaveFormats ]" opens the section too.
            // Any other complete header closes it.
            if (close != std::string_view::npos)
                inSection = NamesEqual(TrimBlanks(content.substr(1, close - 1)), kSection);
            continue;
        }
        if (!inSection) continue;
        const auto eq = content.find('=');
        if (eq == std::string_view::npos) continue;
        // Copied, because content points into line, which the next getline overwrites.
        const std::string key(TrimBlanks(content.substr(0, eq)));
        if (key.empty()) continue;
        // A repeated key is listed once, in its first spelling; otherwise the chooser would show
        // the same name twice.
        if (std::none_of(keys.begin(), keys.end(),
                         [&](const std::string& k) { return NamesEqual(k, key); }))
            keys.push_back(key);
    }
    return keys;
}

}  // namespace

NamedFormats::NamedFormats() : path_(UserConfigFile(kFileName)) {}
NamedFormats::NamedFormats(std::string path) : path_(std::move(path)) {}

std::vector<std::string> NamedFormats::Names() const {
    const ProfileFile file(path_);
    const auto keys = KeysOf(path_);
    std::vector<std::string> names;
    // Any key in the file displaces the built-in of that name, even one with an empty value. This
    // is how a removed built-in stays hidden: its key is found here and its value is then refused
    // below.
    for (const BuiltIn& b : kBuiltIn)
        if (std::none_of(keys.begin(), keys.end(),
                         [&](const std::string& k) { return NamesEqual(k, b.name); }))
            names.push_back(b.name);
    for (const std::string& key : keys)
        if (auto bytes = ReadBytes(key); bytes && ParseFormat(*bytes)) names.push_back(key);
    return names;
}

std::optional<std::vector<std::uint8_t>> NamedFormats::ReadBytes(const std::string& name) const {
    const ProfileFile file(path_);
    const auto text = file.ReadText(kSection, name);
    if (!text) {
        for (const BuiltIn& b : kBuiltIn)
            if (NamesEqual(name, b.name)) {
                const FormatRecord r = MakePcmRecord(b.rate, b.channels, b.bits);
                return std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.begin() + r.byteCount);
            }
        return std::nullopt;
    }
    // Two digits per byte and two for the checksum: 38 characters give 38 / 2 - 1 = 18 bytes. The
    // minimum of 4 stands for one byte plus checksum and keeps the subtraction from wrapping on an
    // empty value.
    if (text->size() < 4 || text->size() % 2 != 0) return std::nullopt;
    const std::size_t byteCount = text->size() / 2 - 1;
    // Checked before the vector is sized, so an overlong value costs no allocation.
    if (byteCount > kFormatRecordMax) return std::nullopt;
    std::vector<std::uint8_t> bytes(byteCount);
    if (!DecodeHexRecord(*text, bytes.data(), byteCount)) return std::nullopt;
    return bytes;
}

bool NamedFormats::Save(const std::string& name, const FormatRecord& record) {
    if (name.empty() || name.size() > kFormatNameMax || record.byteCount < kFormatHeaderBytes)
        return false;
    const std::string value = EncodeHexRecord(record.bytes.data(), record.byteCount);
    // Tested before the folder is created, so a refused name leaves the disk as it was.
    if (!ProfileStore::IsStorable(kSection, name, value)) return false;
    std::error_code error;
    // The error is not examined here; the result of the write below decides what the caller gets.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
    ProfileFile file(path_);
    return file.WriteText(kSection, name, value);
}

bool NamedFormats::Remove(const std::string& name) {
    // The key stays in the file with an empty value, since deleting it would bring a built-in of
    // that name back.
    if (!ProfileStore::IsStorable(kSection, name, "")) return false;
    ProfileFile file(path_);
    return file.WriteText(kSection, name, "");
}

// Built-in names missing from the file come first in Names, so they win over a user's name with
// the same bytes. Stored bytes pass through ReadFormatRecord before the comparison, which drops
// PCM extra bytes. Each candidate reads the file again.
std::string NamedFormats::NameOf(const FormatRecord& record) const {
    for (const std::string& name : Names()) {
        const auto bytes = ReadBytes(name);
        if (!bytes) continue;
        const auto other = ReadFormatRecord(*bytes);
        if (other && *other == record) return name;
    }
    return {};
}

}  // namespace tw::codec

#pragma once
// The user's named formats: $XDG_CONFIG_HOME/tapewise/formats.ini (default ~/.config),
// section [WaveFormats], one key per name, the value the format's 18 + cbSize bytes in the
// hexadecimal record form of the settings file (two digits per byte, then a checksum).
//
// "CD quality" (PCM 44,100 Hz 16-bit stereo), "Radio quality" (PCM 22,050 Hz 8-bit mono) and
// "Phone quality" (PCM 11,025 Hz 8-bit mono) exist whenever the file does not define them.
// Removing a name writes an empty value, which hides a built-in name too.
// Only the chooser's Save As and Remove write; everything else reads. The file is read anew
// at every call. One thread at a time per object; the file itself is replaced atomically.

#include <optional>
#include <string>
#include <vector>

#include "platform/codec/FormatRecord.h"

namespace tw::codec {

inline constexpr std::size_t kFormatNameMax = 127;  // characters of a name

class NamedFormats {
public:
    // The per-user file.
    NamedFormats();
    explicit NamedFormats(std::string path);

    const std::string& Path() const { return path_; }

    // Every name that holds a usable format, in the order of the file, the built-in names
    // that the file does not define first.
    std::vector<std::string> Names() const;

    // The raw bytes stored under `name`: nothing when the name is missing, removed, not in
    // the hexadecimal record form, or longer than 218 bytes. The bytes are not checked for
    // being a usable format (the caller reads them with ParseFormat).
    std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& name) const;

    // Stores the meaningful bytes of `record` under `name` (at most 127 characters, no line
    // breaks, no '=' and not starting with '[', ';' or '#'). False when it cannot be written.
    bool Save(const std::string& name, const FormatRecord& record);

    // Removes `name`. False when it cannot be written.
    bool Remove(const std::string& name);

    // The first name whose record is `record`, or an empty text.
    std::string NameOf(const FormatRecord& record) const;

private:
    std::string path_;
};

}  // namespace tw::codec

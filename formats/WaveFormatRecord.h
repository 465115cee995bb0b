#pragma once
// Helpers for the output format record: its bytes as the codec manager takes them, the
// invariants every chosen record keeps (PCM has cbSize 0; every byte after 18 + cbSize is
// zero), and the safe reading of a record that comes from outside (settings, named formats).
// Any thread; pure functions.

#include <optional>
#include <span>

#include "formats/WaveFormat.h"
#include "platform/codec/FormatRecord.h"

namespace tw {

// All 218 bytes of the record.
std::span<const std::uint8_t> RecordBytes(const WAVEFORMATEX_EXT& record);
std::span<std::uint8_t> RecordBytes(WAVEFORMATEX_EXT& record);
// The 18 bytes of a WAVEFORMATEX.
std::span<const std::uint8_t> RecordBytes(const WAVEFORMATEX& format);

// PCM: cbSize = 0. Then every byte after 18 + cbSize is zeroed (a cbSize above 200 is
// clamped to 200 first, so the record never claims bytes it does not have).
void NormaliseOutputFormat(WAVEFORMATEX_EXT& record);

// True when the record is a usable format (codec::ParseFormat): a tag, a rate, channels and
// a block align, and a cbSize that fits.
bool IsUsableFormat(const WAVEFORMATEX_EXT& record);

// The record from the codec manager's bytes: the whole record replaced, normalised.
WAVEFORMATEX_EXT ToOutputFormat(const codec::FormatRecord& format);

// The codec manager's bytes of a usable record; nothing otherwise.
std::optional<codec::FormatRecord> ToCodecFormat(const WAVEFORMATEX_EXT& record);

// A record read from `bytes` from outside: nothing when they are not a usable format.
std::optional<WAVEFORMATEX_EXT> ReadOutputFormat(std::span<const std::uint8_t> bytes);

}  // namespace tw

/*
 * Converts between the fixed 218-byte output record and the codec manager's format bytes. Incoming
 * bytes pass through ReadFormatRecord, then ToOutputFormat, which normalises them, so unused extra
 * bytes end up zero.
 */
#include "formats/WaveFormatRecord.h"

#include <algorithm>
#include <cstring>

namespace tw {

// The span is a view into the record, not a copy, and must not outlive it.
std::span<const std::uint8_t> RecordBytes(const WAVEFORMATEX_EXT& record) {
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof record};
}

std::span<std::uint8_t> RecordBytes(WAVEFORMATEX_EXT& record) {
    return {reinterpret_cast<std::uint8_t*>(&record), sizeof record};
}

std::span<const std::uint8_t> RecordBytes(const WAVEFORMATEX& format) {
    return {reinterpret_cast<const std::uint8_t*>(&format), sizeof format};
}

void NormaliseOutputFormat(WAVEFORMATEX_EXT& record) {
    if (record.format.wFormatTag == WAVE_FORMAT_PCM) record.format.cbSize = 0;
    // Must precede the fill: a cbSize of 300 would otherwise start it beyond the end of extra.
    if (record.format.cbSize > kWaveFormatExtraMax) record.format.cbSize = kWaveFormatExtraMax;
    std::fill(std::begin(record.extra) + record.format.cbSize, std::end(record.extra), 0);
}

bool IsUsableFormat(const WAVEFORMATEX_EXT& record) {
    return codec::ParseFormat(RecordBytes(record)).has_value();
}

WAVEFORMATEX_EXT ToOutputFormat(const codec::FormatRecord& format) {
    WAVEFORMATEX_EXT record;
    // Copies at most 218 bytes; after a shorter format, the rest keeps the zeros from the member
    // initialisers.
    std::memcpy(&record, format.bytes.data(), std::min(format.byteCount, sizeof record));
    NormaliseOutputFormat(record);
    return record;
}

std::optional<codec::FormatRecord> ToCodecFormat(const WAVEFORMATEX_EXT& record) {
    return codec::ReadFormatRecord(RecordBytes(record));
}

std::optional<WAVEFORMATEX_EXT> ReadOutputFormat(std::span<const std::uint8_t> bytes) {
    const auto format = codec::ReadFormatRecord(bytes);
    if (!format) return std::nullopt;
    return ToOutputFormat(*format);
}

}  // namespace tw

// A stored output format record from outside (the settings file holds all 218 bytes) opened
// as the destination of a codec stream from 16-bit PCM, the way a recording opens it, then
// fed one small buffer and ended. The input is the record (218 bytes, zero-padded when
// shorter), one byte choosing the source (0: the capture format the codec manager suggests
// for the record; otherwise a rate and channel count from a table), one byte for the stream
// mode, then the PCM bytes (at most 4 KiB, so each input stays quick).
// Checks: an unusable record is refused; an open stream never consumes more than offered nor
// writes past the output buffer (sized exactly as the stream asks, on the heap, so that the
// address sanitizer sees every byte beyond it), consumes whole blocks, and the end drains.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "formats/WaveFormat.h"
#include "formats/WaveFormatRecord.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/PrivateConfigFolder.h"
#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"
#include "platform/codec/FormatRecord.h"

namespace {

constexpr std::size_t kRecordBytes = sizeof(tw::WAVEFORMATEX_EXT);
constexpr std::size_t kMaxPcmBytes = 4096;
constexpr std::uint32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};

// Codecs.ini and formats.ini are looked for in a private folder, never the user's.
void UsePrivateConfigFolder() { static const tw::fuzz::PrivateConfigFolder folder; }

// Output buffer of exactly `bytes` bytes (at least one, so that data() is a real block).
struct Output {
    explicit Output(std::size_t bytes)
        : size(bytes), block(new std::uint8_t[std::max<std::size_t>(bytes, 1)]) {}
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> block;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UsePrivateConfigFolder();
    std::array<std::uint8_t, kRecordBytes> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, kRecordBytes));
    const std::uint8_t sourceChoice = size > kRecordBytes ? data[kRecordBytes] : 0;
    const std::uint8_t modeChoice = size > kRecordBytes + 1 ? data[kRecordBytes + 1] : 0;
    const std::size_t pcmAt = std::min(size, kRecordBytes + 2);
    const std::size_t pcmBytes = std::min(size - pcmAt, kMaxPcmBytes);

    tw::WAVEFORMATEX_EXT record;
    static_assert(sizeof record == kRecordBytes);
    std::memcpy(&record, bytes.data(), kRecordBytes);
    const bool usable = tw::IsUsableFormat(record);

    tw::codec::FormatRecord source;
    if (sourceChoice == 0) {
        if (tw::codec::CodecManager::Instance().Suggest(tw::RecordBytes(record), source) !=
            tw::codec::kOk)
            return 0;
        FUZZ_FAIL_IF(!usable);  // a suggestion for a record that is no format
    } else {
        const std::uint16_t channels = (sourceChoice & 1) ? 2 : 1;
        source =
            tw::codec::MakePcmRecord(kRates[(sourceChoice >> 1) % std::size(kRates)], channels, 16);
    }

    std::unique_ptr<tw::codec::CodecStream> stream;
    const auto mode =
        (modeChoice & 1) ? tw::codec::StreamMode::Quality : tw::codec::StreamMode::Fast;
    const int opened =
        tw::codec::CodecStream::Open(stream, source.View(), tw::RecordBytes(record), mode);
    if (opened != tw::codec::kOk) {
        FUZZ_FAIL_IF(stream);
        FUZZ_FAIL_IF(!usable && opened != tw::codec::kErrInvalidParam);
        return 0;
    }
    FUZZ_FAIL_IF(!usable || !stream);

    // The PCM to feed: a copy of its own, so that reading past it is seen.
    std::unique_ptr<std::uint8_t[]> pcm(new std::uint8_t[std::max<std::size_t>(pcmBytes, 1)]);
    if (pcmBytes) std::memcpy(pcm.get(), data + pcmAt, pcmBytes);
    const std::size_t block = stream->SourceBlockBytes();
    FUZZ_FAIL_IF(block == 0);

    Output out(stream->MaxOutputBytes(pcmBytes));
    std::size_t srcUsed = 0, dstUsed = 0;
    // First a plain pass over half the buffer, then the rest with the end flag.
    const std::size_t half = pcmBytes / 2;
    int r = stream->Convert(pcm.get(), half, out.block.get(), out.size,
                            tw::codec::kConvertBlockAlign, srcUsed, dstUsed);
    if (r == tw::codec::kOk) {
        FUZZ_FAIL_IF(srcUsed > half || dstUsed > out.size || srcUsed % block != 0);
    } else {
        srcUsed = 0;
    }
    std::size_t offset = srcUsed;
    for (int round = 0; round < 64; ++round) {
        const std::size_t left = pcmBytes - offset;
        r = stream->Convert(pcm.get() + offset, left, out.block.get(), out.size,
                            tw::codec::kConvertEnd, srcUsed, dstUsed);
        if (r != tw::codec::kOk) break;
        FUZZ_FAIL_IF(srcUsed > left || dstUsed > out.size);
        offset += srcUsed;
        if (dstUsed == 0) break;
    }
    return 0;
}

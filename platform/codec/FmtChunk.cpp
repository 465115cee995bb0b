/*
 * Runs libavformat's WAV muxer on an encoder's parameters, lets it write just the header into a
 * byte vector, and takes the fmt chunk from there. The muxer reaches the vector through a write
 * callback, so no file is involved. CaptureFmtChunk then walks the RIFF chunks and assigns the
 * record once it meets a fmt chunk of acceptable size.
 */
#include "platform/codec/FmtChunk.h"

#include <cstring>
#include <vector>

namespace tw::codec {
namespace {

int WriteToVector(void* opaque, std::uint8_t* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(opaque);
    out->insert(out->end(), data, data + size);
    return size;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool CaptureFmtChunk(const AVCodecContext& encoder, FormatRecord& record) {
    std::vector<std::uint8_t> bytes;
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "wav", nullptr) < 0 || !raw) return false;
    FormatContextPtr muxer(raw);
    muxer->flags |= AVFMT_FLAG_BITEXACT;

    constexpr int kIoBufferBytes = 4096;
    // Until the AVIO context takes this buffer no handle owns it, so a failed context allocation
    // has to free it by hand.
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!ioBuffer) return false;
    IoContextPtr io(
        avio_alloc_context(ioBuffer, kIoBufferBytes, 1, &bytes, nullptr, WriteToVector, nullptr));
    if (!io) {
        av_free(ioBuffer);
        return false;
    }
    muxer->pb = io.get();

    AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0) return false;
    stream->time_base = AVRational{1, encoder.sample_rate};
    if (avformat_write_header(muxer.get(), nullptr) < 0) return false;
    // Header bytes may still sit in the I/O buffer; the parser below sees only what has reached
    // the vector.
    avio_flush(io.get());
    muxer->pb = nullptr;

    // RIFF <size> WAVE, then chunks; take the fmt chunk.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t size = Le32(bytes.data() + pos + 4);
        if (std::memcmp(bytes.data() + pos, "fmt ", 4) == 0) {
            if (size < 16 || size > kFormatRecordMax || pos + 8 + size > bytes.size()) return false;
            record = FormatRecord{};
            std::memcpy(record.bytes.data(), bytes.data() + pos + 8, size);
            // A 16-byte chunk (plain PCM) has no cbSize field: it is 0.
            record.byteCount = size < kFormatHeaderBytes ? kFormatHeaderBytes : size;
            // The length must agree with cbSize: a 50-byte chunk needs cbSize 32, while a 16-byte
            // one reads 0 from the cleared record and gives 18 on both sides.
            const std::size_t declared =
                kFormatHeaderBytes + (record.bytes[16] | (record.bytes[17] << 8));
            return declared == record.byteCount;
        }
        // Chunks are padded to an even length: a 5-byte body moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace tw::codec

#pragma once
// A conversion stream from capture PCM (8- or 16-bit, mono or stereo, interleaved) to one
// output format of the codec manager.
//
// Contract of Convert:
// - Input is consumed in whole blocks only. A block is one sample frame of the source, or,
//   when the stream neither resamples nor remixes and the encoder works in frames of fixed
//   size, the source bytes of one encoder frame (so the remainder stays with the caller, as
//   with any block-aligned codec). SourceBlockBytes() tells the size. Bytes not consumed must
//   be offered again, in front of new input, on the next call.
// - Output is whole encoded packets (whole blocks of the output format). Nothing is written
//   past dstBytes: when a packet does not fit, the stream keeps it, consumes no more input
//   and hands it out first on the next call.
// - kConvertEnd converts what is left (a partial frame is padded as the encoder requires),
//   drains the encoder and writes everything it produces, provided dstBytes is at least
//   MaxOutputBytes(srcBytes); with less room, call again with kConvertEnd until
//   dstUsed is 0. After the end the stream produces nothing until Reset.
// - Once the stream is open, Convert allocates no sample or packet buffers of its own; every
//   buffer is sized at Open. At the source's rate and channel count the samples are not
//   staged: the encoder reads them from `src` during the call (from `src` itself when it
//   takes the source's layout), and nothing of `src` is kept after the call returns. A packet
//   that fits the room left in `dst` (with the encoder's padding behind it) is made there by
//   the encoder itself, so it is not copied; only one that does not fit waits in the stream.
//
// Threads: a stream is used by one thread at a time (the conversion thread); DriverId may be
// read by another thread while no Convert runs on the stream. Open may be called from any
// thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/codec/FormatRecord.h"
#include "platform/codec/StreamMode.h"

namespace tw::codec {

inline constexpr unsigned kConvertBlockAlign = 0x04;  // accepted; blocks are always whole
inline constexpr unsigned kConvertStart = 0x10;       // accepted; nothing to do
inline constexpr unsigned kConvertEnd = 0x20;

class CodecStream {
public:
    // Opens a stream from `source` (PCM) to `destination` (a record of the codec manager).
    // With queryOnly the stream is built and closed again: the result says whether the
    // conversion is possible and `stream` is left empty.
    // Results: 0; kErrInvalidParam for a malformed record; kErrNotPossible when the source
    // is not 8/16-bit mono/stereo PCM, no driver knows the destination or its encoder
    // refuses the parameters (GSM at 44100 Hz); kErrNoMemory.
    static int Open(std::unique_ptr<CodecStream>& stream, std::span<const std::uint8_t> source,
                    std::span<const std::uint8_t> destination, StreamMode mode,
                    bool queryOnly = false);

    CodecStream(const CodecStream&) = delete;
    CodecStream& operator=(const CodecStream&) = delete;
    ~CodecStream();

    // Converts src into dst as described above; srcUsed and dstUsed in bytes.
    // 0; kErrInvalidFlag for unknown flags; kErrInvalidParam for a kept packet larger than
    // dstBytes; kErrNotPossible when the encoder fails.
    int Convert(const std::uint8_t* src, std::size_t srcBytes, std::uint8_t* dst,
                std::size_t dstBytes, unsigned flags, std::size_t& srcUsed, std::size_t& dstUsed);

    // The most output bytes srcBytes of input can produce in one call, the drain at the end
    // included, provided the call before left nothing waiting (as when every call had at
    // least this much room). For sizing the destination buffer once: for PCM to PCM of the
    // same rate and channels it is srcBytes rounded down to whole sample frames.
    std::size_t MaxOutputBytes(std::size_t srcBytes) const;

    // Forgets all buffered audio and starts anew (as after Open). 0 or kErrNotPossible.
    int Reset();

    // Source bytes consumed as one block.
    std::size_t SourceBlockBytes() const;
    int DriverId() const;
    StreamMode Mode() const;

private:
    class Impl;
    explicit CodecStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tw::codec

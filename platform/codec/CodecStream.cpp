#include "platform/codec/CodecStream.h"

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecSettings.h"
#include "platform/codec/ConvertFaultState.h"
#include "platform/codec/EncoderSetup.h"
#include "platform/codec/FfmpegHandles.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>

namespace tw::codec {
namespace {

constexpr int kChunkFrames = 4096;
// Encoders that take any frame size and keep nothing between frames (PCM, A-law, µ-law) get
// larger frames from the caller's samples: the per-frame work of libavcodec is then paid a
// couple of times per captured second instead of a dozen.
constexpr int kDirectChunkFrames = 32768;
// Frames allowed for beyond the plain rate ratio, for audio the resampler holds back and gives out
// later. Both the buffer sizes and the output bound include it.
constexpr int kResamplerSlack = 256;
// Largest MPEG audio frame: layer 3 at 320 kbit/s and 32000 Hz is 1441 bytes, layer 2 at
// 384 kbit/s and 32000 Hz 1729 bytes.
constexpr std::size_t kMpegMaxFrameBytes = 2048;

}  // namespace

class CodecStream::Impl {
public:
    int Build();
    int Convert(const std::uint8_t* src, std::size_t srcBytes, std::uint8_t* dst,
                std::size_t dstBytes, unsigned flags, std::size_t& srcUsed, std::size_t& dstUsed);
    std::size_t MaxOutputBytes(std::size_t srcBytes) const;
    int Reset();
    int EmitHeld(std::uint8_t* dst, std::size_t dstBytes, std::size_t& dstUsed);
    int ReceivePackets(std::uint8_t* dst, std::size_t dstBytes, std::size_t& dstUsed);
    int EncodeFifo(std::uint8_t* dst, std::size_t dstBytes, std::size_t& dstUsed, bool final);
    int ResampleInto(const std::uint8_t* src, int frameCount);
    int ConvertSameShape(const std::uint8_t* src, std::size_t srcBytes, std::uint8_t* dst,
                         std::size_t dstBytes, bool end, std::size_t usable, std::size_t& srcUsed,
                         std::size_t& dstUsed);
    int EncodeFrom(const std::uint8_t* src, int frameCount, std::uint8_t* dst, std::size_t dstBytes,
                   std::size_t& dstUsed);
    static void KeepCallerSamples(void* opaque, std::uint8_t* data);

    // How the captured samples reach the encoder. Resample: through the resampler and the
    // sample FIFO (another rate or channel count). Convert: the resampler turns the caller's
    // samples straight into the encoder's frame (another sample layout, such as planar, at
    // the same rate and channels). Direct: the frame is the caller's memory itself (the
    // encoder takes the captured layout and holds no frames back).
    enum class Path { Resample, Convert, Direct };

    // Kept after Open because Reset configures a new encoder from it.
    EncoderSetup setup_;
    StreamMode mode_ = StreamMode::Quality;
    int driverId_ = 0;
    int srcRate_ = 0;
    int srcChannels_ = 0;
    AVSampleFormat srcFormat_ = AV_SAMPLE_FMT_S16;
    std::size_t srcBlockBytes_ = 0;     // one source sample frame
    std::size_t consumeUnitBytes_ = 0;  // whole blocks of this size are consumed
    int chunkFrames_ = 0;               // source frames resampled per step
    int frameSamples_ = 0;              // encoder frame; 0 = any size
    int maxFrameSamples_ = 0;           // largest frame sent to a variable-size encoder
    std::size_t maxPacketBytes_ = 0;
    std::size_t encodedBytesPerSample_ = 0;  // variable-size (PCM-like) encoders only

    // Packets of encoders that take our buffers come from this pool, so that encoding
    // reuses the same few buffers instead of allocating one per packet.
    // While an encoder call runs, a packet that fits is made in the caller's destination
    // itself, where it would be copied to: the free space after what the call has produced.
    static int GetPacketBuffer(AVCodecContext* context, AVPacket* packet, int flags);
    static void KeepDestination(void* opaque, std::uint8_t* data);
    void OfferDestination(std::uint8_t* dst, std::size_t dstBytes, std::size_t dstUsed);
    int SendFrame(const AVFrame* frame, std::uint8_t* dst, std::size_t dstBytes,
                  std::size_t dstUsed);
    BufferPoolPtr packetPool_;
    std::size_t poolBufferBytes_ = 0;
    std::uint8_t* packetDst_ = nullptr;
    std::size_t packetDstBytes_ = 0;

    CodecContextPtr encoder_;
    SwrPtr resampler_;
    FifoPtr fifo_;
    FramePtr frame_;
    FramePtr callerFrame_;  // Direct: a frame over the caller's samples, for one send
    std::uint64_t callerFramesSent_ = 0;
    std::uint64_t callerFramesReleased_ = 0;  // by the encoder, through KeepCallerSamples
    Path path_ = Path::Resample;
    PacketPtr packet_;
    SampleBuffer resampled_;
    std::int64_t nextPts_ = 0;
    bool held_ = false;       // packet_ holds a packet that did not fit
    bool flushSent_ = false;  // the end was sent to the encoder
    bool finished_ = false;   // the encoder has given everything
};

void CodecStream::Impl::KeepDestination(void*, std::uint8_t*) {}

void CodecStream::Impl::OfferDestination(std::uint8_t* dst, std::size_t dstBytes,
                                         std::size_t dstUsed) {
    packetDst_ = dst ? dst + dstUsed : nullptr;
    packetDstBytes_ = dst ? dstBytes - dstUsed : 0;
}

// Sends a frame (nullptr: the end); a packet the encoder makes at once may go into dst.
int CodecStream::Impl::SendFrame(const AVFrame* frame, std::uint8_t* dst, std::size_t dstBytes,
                                 std::size_t dstUsed) {
    OfferDestination(dst, dstBytes, dstUsed);
    const int sent = avcodec_send_frame(encoder_.get(), frame);
    OfferDestination(nullptr, 0, 0);
    return sent;
}

int CodecStream::Impl::GetPacketBuffer(AVCodecContext* context, AVPacket* packet, int flags) {
    auto* self = static_cast<Impl*>(context->opaque);
    const auto needed = static_cast<std::size_t>(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (self && self->packetDst_ && packet->size >= 0 && needed <= self->packetDstBytes_) {
        // The packet is handed out before the destination is written again (EmitHeld finds
        // it in place), and the buffer frees nothing: the memory is the caller's.
        packet->buf = av_buffer_create(self->packetDst_, static_cast<int>(needed),
                                       &Impl::KeepDestination, nullptr, 0);
        if (!packet->buf) return AVERROR(ENOMEM);
        packet->data = packet->buf->data;
        std::memset(packet->data + packet->size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        // One packet per offer: a second one in the same call goes to the pool.
        self->packetDst_ = nullptr;
        self->packetDstBytes_ = 0;
        return 0;
    }
    if (!self || !self->packetPool_ || packet->size < 0 || needed > self->poolBufferBytes_)
        return avcodec_default_get_encode_buffer(context, packet, flags);
    packet->buf = av_buffer_pool_get(self->packetPool_.get());
    if (!packet->buf) return AVERROR(ENOMEM);
    packet->data = packet->buf->data;
    std::memset(packet->data + packet->size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return 0;
}

CodecStream::CodecStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CodecStream::~CodecStream() = default;

std::size_t CodecStream::SourceBlockBytes() const { return impl_->consumeUnitBytes_; }
int CodecStream::DriverId() const { return impl_->driverId_; }
StreamMode CodecStream::Mode() const { return impl_->mode_; }
int CodecStream::Reset() { return impl_->Reset(); }
std::size_t CodecStream::MaxOutputBytes(std::size_t srcBytes) const {
    return impl_->MaxOutputBytes(srcBytes);
}
int CodecStream::Convert(const std::uint8_t* src, std::size_t srcBytes, std::uint8_t* dst,
                         std::size_t dstBytes, unsigned flags, std::size_t& srcUsed,
                         std::size_t& dstUsed) {
    // Checked before the stream is touched: a forced failure consumes no input and leaves the
    // buffered audio and any held packet as they were.
    if (const int fault = TakeConvertFault(); fault != kOk) {
        srcUsed = 0;
        dstUsed = 0;
        return fault;
    }
    return impl_->Convert(src, srcBytes, dst, dstBytes, flags, srcUsed, dstUsed);
}

int CodecStream::Open(std::unique_ptr<CodecStream>& stream, std::span<const std::uint8_t> source,
                      std::span<const std::uint8_t> destination, StreamMode mode, bool queryOnly) {
    stream.reset();
    auto src = ParseFormat(source);
    if (!src || !ParseFormat(destination)) return kErrInvalidParam;
    if (src->tag != kTagPcm || src->channels > 2) return kErrNotPossible;

    std::unique_ptr<Impl> s(new (std::nothrow) Impl());
    if (!s) return kErrNoMemory;
    if (int r = CodecManager::Instance().FindSetup(destination, s->setup_, s->driverId_); r != kOk)
        return r;
    s->mode_ = mode;
    s->srcRate_ = static_cast<int>(src->sampleRate);
    s->srcChannels_ = src->channels;
    s->srcFormat_ = src->bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    s->srcBlockBytes_ = src->blockAlign;
    // Even a query builds the whole stream, because only opening the encoder and the resampler
    // shows whether they accept the parameters.
    if (int r = s->Build(); r != kOk) return r;
    if (!queryOnly) stream.reset(new CodecStream(std::move(s)));
    return kOk;
}

int CodecStream::Impl::Build() {
    encoder_.reset(avcodec_alloc_context3(setup_.encoder));
    if (!encoder_) return kErrNoMemory;
    ConfigureEncoder(*encoder_, setup_, mode_);
    packetPool_.reset();
    if (setup_.encoder->capabilities & AV_CODEC_CAP_DR1) {
        encoder_->opaque = this;
        encoder_->get_encode_buffer = &Impl::GetPacketBuffer;
    }
    AVDictionary* options = nullptr;
    CodecSettings::Instance().ApplyTo(*encoder_, setup_.encoder->name, &options);
    const int opened = avcodec_open2(encoder_.get(), setup_.encoder, &options);
    av_dict_free(&options);
    if (opened < 0) return opened == AVERROR(ENOMEM) ? kErrNoMemory : kErrNotPossible;

    const AVCodecContext& enc = *encoder_;
    const bool variable =
        (setup_.encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || enc.frame_size <= 0;
    frameSamples_ = variable ? 0 : enc.frame_size;
    const bool sameShape = srcRate_ == enc.sample_rate && srcChannels_ == enc.ch_layout.nb_channels;
    const bool samePlanes =
        enc.sample_fmt == srcFormat_ ||
        (enc.ch_layout.nb_channels == 1 && av_get_packed_sample_fmt(enc.sample_fmt) == srcFormat_);
    if (!sameShape)
        path_ = Path::Resample;
    else if (samePlanes && !(setup_.encoder->capabilities & AV_CODEC_CAP_DELAY))
        path_ = Path::Direct;
    else
        path_ = Path::Convert;
    if (frameSamples_ > 0 && sameShape) {
        consumeUnitBytes_ = static_cast<std::size_t>(frameSamples_) * srcBlockBytes_;
        chunkFrames_ = frameSamples_ * std::max(1, kChunkFrames / frameSamples_);
    } else {
        consumeUnitBytes_ = srcBlockBytes_;
        chunkFrames_ =
            frameSamples_ == 0 && path_ == Path::Direct ? kDirectChunkFrames : kChunkFrames;
    }
    const int resampledCapacity =
        static_cast<int>(av_rescale_rnd(chunkFrames_, enc.sample_rate, srcRate_, AV_ROUND_UP)) +
        kResamplerSlack;
    maxFrameSamples_ = resampledCapacity;

    AVChannelLayout srcLayout{};
    AVChannelLayout dstLayout{};
    av_channel_layout_default(&srcLayout, srcChannels_);
    av_channel_layout_default(&dstLayout, enc.ch_layout.nb_channels);
    SwrContext* swr = nullptr;
    const int swrSet = swr_alloc_set_opts2(&swr, &dstLayout, enc.sample_fmt, enc.sample_rate,
                                           &srcLayout, srcFormat_, srcRate_, 0, nullptr);
    av_channel_layout_uninit(&srcLayout);
    av_channel_layout_uninit(&dstLayout);
    resampler_.reset(swr);
    if (swrSet < 0 || !swr) return kErrNoMemory;
    if (mode_ == StreamMode::Fast) {
        av_opt_set_int(swr, "filter_size", 8, 0);
        av_opt_set_int(swr, "phase_shift", 6, 0);
    }
    if (swr_init(swr) < 0) return kErrNotPossible;

    if (!resampled_.Allocate(enc.ch_layout.nb_channels, resampledCapacity, enc.sample_fmt))
        return kErrNoMemory;
    fifo_.reset(av_audio_fifo_alloc(enc.sample_fmt, enc.ch_layout.nb_channels,
                                    resampledCapacity + std::max(frameSamples_, 0) + 64));
    if (!fifo_) return kErrNoMemory;

    frame_.reset(av_frame_alloc());
    callerFrame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !callerFrame_ || !packet_) return kErrNoMemory;
    callerFramesSent_ = 0;
    callerFramesReleased_ = 0;
    frame_->format = enc.sample_fmt;
    frame_->sample_rate = enc.sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &enc.ch_layout) < 0) return kErrNoMemory;
    frame_->nb_samples = frameSamples_ > 0 ? frameSamples_ : maxFrameSamples_;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return kErrNoMemory;

    const int bitsPerSample = av_get_bits_per_sample(setup_.encoder->id);
    encodedBytesPerSample_ = 0;
    if (frameSamples_ == 0 && bitsPerSample > 0) {
        encodedBytesPerSample_ =
            static_cast<std::size_t>(bitsPerSample) / 8 * enc.ch_layout.nb_channels;
        maxPacketBytes_ = encodedBytesPerSample_ * static_cast<std::size_t>(maxFrameSamples_);
    } else {
        switch (setup_.kind) {
            case DriverKind::Adpcm:
            case DriverKind::Gsm:
                maxPacketBytes_ = static_cast<std::size_t>(enc.block_align);
                break;
            case DriverKind::Mp3:
            case DriverKind::Mp2:
                maxPacketBytes_ = kMpegMaxFrameBytes;
                break;
            default: {
                // No bound known for the encoder: the 16-bit size of a frame with room to
                // spare (a lossless encoder's worst case is its input plus headers).
                const int samples = frameSamples_ > 0 ? frameSamples_ : maxFrameSamples_;
                const auto raw = static_cast<std::size_t>(samples) * enc.ch_layout.nb_channels * 2;
                maxPacketBytes_ = std::max<std::size_t>(static_cast<std::size_t>(enc.block_align),
                                                        raw + raw / 8 + 1024);
                break;
            }
        }
    }
    poolBufferBytes_ = maxPacketBytes_ + AV_INPUT_BUFFER_PADDING_SIZE;
    packetPool_.reset(av_buffer_pool_init(poolBufferBytes_, nullptr));
    if (!packetPool_) return kErrNoMemory;
    nextPts_ = 0;
    held_ = false;
    flushSent_ = false;
    finished_ = false;
    return kOk;
}

// The held packet is dropped first, as it belongs to the old stream. Building anew brings back an
// encoder whose end was already sent, and also reads the user's stored settings again.
int CodecStream::Impl::Reset() {
    av_packet_unref(packet_.get());
    return Build();
}

std::size_t CodecStream::Impl::MaxOutputBytes(std::size_t srcBytes) const {
    const AVCodecContext& enc = *encoder_;
    const auto frames = static_cast<std::int64_t>(srcBytes / srcBlockBytes_);
    const bool sameShape = srcRate_ == enc.sample_rate && srcChannels_ == enc.ch_layout.nb_channels;
    std::int64_t samples = av_rescale_rnd(frames, enc.sample_rate, srcRate_, AV_ROUND_UP);
    if (!sameShape) samples += kResamplerSlack;  // the resampler's delay, given out at the end
    if (frameSamples_ == 0) return static_cast<std::size_t>(samples) * encodedBytesPerSample_;
    // Less than a frame waiting from before, and the frames the encoder holds back (its
    // delay), which come out at the end.
    samples += frameSamples_ + enc.initial_padding + 4 * static_cast<std::int64_t>(frameSamples_);
    const std::int64_t packets = samples / frameSamples_ + 2;
    return static_cast<std::size_t>(packets) * maxPacketBytes_;
}

int CodecStream::Impl::EmitHeld(std::uint8_t* dst, std::size_t dstBytes, std::size_t& dstUsed) {
    if (!held_) return kOk;
    const auto size = static_cast<std::size_t>(packet_->size);
    if (size > dstBytes - dstUsed) return size > dstBytes ? kErrInvalidParam : kOk;
    // A packet the encoder made in the destination is already where it belongs.
    if (size > 0 && packet_->data != dst + dstUsed) std::memcpy(dst + dstUsed, packet_->data, size);
    dstUsed += size;
    av_packet_unref(packet_.get());
    held_ = false;
    return kOk;
}

int CodecStream::Impl::ReceivePackets(std::uint8_t* dst, std::size_t dstBytes,
                                      std::size_t& dstUsed) {
    while (!held_) {
        OfferDestination(dst, dstBytes, dstUsed);
        const int r = avcodec_receive_packet(encoder_.get(), packet_.get());
        OfferDestination(nullptr, 0, 0);
        if (r == AVERROR(EAGAIN)) return kOk;
        if (r == AVERROR_EOF) {
            finished_ = true;
            return kOk;
        }
        if (r < 0) return kErrNotPossible;
        held_ = true;
        if (int e = EmitHeld(dst, dstBytes, dstUsed); e != kOk) return e;
    }
    return kOk;
}

int CodecStream::Impl::EncodeFifo(std::uint8_t* dst, std::size_t dstBytes, std::size_t& dstUsed,
                                  bool final) {
    while (!held_) {
        const int available = av_audio_fifo_size(fifo_.get());
        int take = 0;
        if (frameSamples_ > 0) {
            if (available >= frameSamples_)
                take = frameSamples_;
            else if (final && available > 0)
                take = available;  // the last frame; libavcodec pads it where needed
            else
                break;
        } else {
            if (available == 0) break;
            take = std::min(available, maxFrameSamples_);
        }
        frame_->nb_samples = frameSamples_ > 0 ? frameSamples_ : maxFrameSamples_;
        if (av_frame_make_writable(frame_.get()) < 0) return kErrNoMemory;
        frame_->nb_samples = take;
        if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data),
                               take) != take)
            return kErrNotPossible;
        frame_->pts = nextPts_;
        nextPts_ += take;
        if (SendFrame(frame_.get(), dst, dstBytes, dstUsed) < 0) return kErrNotPossible;
        if (int r = ReceivePackets(dst, dstBytes, dstUsed); r != kOk) return r;
    }
    return kOk;
}

// A null src asks the resampler for the audio it still holds; Convert repeats that at the end
// until nothing more comes.
int CodecStream::Impl::ResampleInto(const std::uint8_t* src, int frameCount) {
    const std::uint8_t* in[1] = {src};
    const int got = swr_convert(resampler_.get(), resampled_.Planes(), resampled_.Capacity(),
                                src ? in : nullptr, src ? frameCount : 0);
    if (got < 0) return kErrNotPossible;
    if (got > 0 &&
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(resampled_.Planes()), got) < got)
        return kErrNoMemory;
    return got;
}

void CodecStream::Impl::KeepCallerSamples(void* opaque, std::uint8_t*) {
    ++static_cast<Impl*>(opaque)->callerFramesReleased_;
}

// One frame of frameCount sample frames from the caller's samples, at the same rate and
// channels, sent to the encoder and its packets taken (the Convert and Direct paths).
int CodecStream::Impl::EncodeFrom(const std::uint8_t* src, int frameCount, std::uint8_t* dst,
                                  std::size_t dstBytes, std::size_t& dstUsed) {
    const AVCodecContext& enc = *encoder_;
    AVFrame* frame = frame_.get();
    if (path_ == Path::Direct) {
        frame = callerFrame_.get();
        av_frame_unref(frame);
        const auto bytes = static_cast<std::size_t>(frameCount) * srcBlockBytes_;
        // The encoder reads the caller's memory during the send; the buffer frees nothing.
        frame->buf[0] = av_buffer_create(const_cast<std::uint8_t*>(src), bytes,
                                         &Impl::KeepCallerSamples, this, AV_BUFFER_FLAG_READONLY);
        if (!frame->buf[0]) return kErrNoMemory;
        ++callerFramesSent_;
        frame->data[0] = frame->buf[0]->data;
        frame->extended_data = frame->data;
        frame->linesize[0] = static_cast<int>(bytes);
        frame->format = enc.sample_fmt;
        frame->sample_rate = enc.sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &enc.ch_layout) < 0) return kErrNoMemory;
    } else {
        frame->nb_samples = frameSamples_ > 0 ? frameSamples_ : maxFrameSamples_;
        if (av_frame_make_writable(frame) < 0) return kErrNoMemory;
        const std::uint8_t* in[1] = {src};
        // Same rate and channels: the resampler only changes the layout and keeps nothing.
        if (swr_convert(resampler_.get(), frame->extended_data, frameCount, in, frameCount) !=
            frameCount)
            return kErrNotPossible;
    }
    frame->nb_samples = frameCount;
    frame->pts = nextPts_;
    nextPts_ += frameCount;
    const int sent = SendFrame(frame, dst, dstBytes, dstUsed);
    if (path_ == Path::Direct) av_frame_unref(frame);
    if (sent < 0) return kErrNotPossible;
    const int r = ReceivePackets(dst, dstBytes, dstUsed);
    // An encoder without delay has encoded the frame once its packet is out: it must not
    // keep the caller's memory, which the caller reuses after the call.
    if (path_ == Path::Direct && callerFramesReleased_ != callerFramesSent_) return kErrNotPossible;
    return r;
}

int CodecStream::Impl::Convert(const std::uint8_t* src, std::size_t srcBytes, std::uint8_t* dst,
                               std::size_t dstBytes, unsigned flags, std::size_t& srcUsed,
                               std::size_t& dstUsed) {
    srcUsed = 0;
    dstUsed = 0;
    if (flags & ~(kConvertBlockAlign | kConvertStart | kConvertEnd)) return kErrInvalidFlag;
    if ((!src && srcBytes) || (!dst && dstBytes)) return kErrInvalidParam;
    const bool end = flags & kConvertEnd;

    if (int r = EmitHeld(dst, dstBytes, dstUsed); r != kOk) return r;
    if (finished_) {
        if (end) srcUsed = srcBytes;
        return kOk;
    }
    if (int r = ReceivePackets(dst, dstBytes, dstUsed); r != kOk) return r;
    if (int r = EncodeFifo(dst, dstBytes, dstUsed, false); r != kOk) return r;

    // Whole blocks of input while everything produced fits.
    const std::size_t usable = flushSent_ ? 0 : srcBytes - srcBytes % consumeUnitBytes_;
    if (path_ != Path::Resample)
        return ConvertSameShape(src, srcBytes, dst, dstBytes, end, usable, srcUsed, dstUsed);
    while (!held_ && srcUsed < usable) {
        const int frames = static_cast<int>(
            std::min<std::size_t>(chunkFrames_, (usable - srcUsed) / srcBlockBytes_));
        if (int r = ResampleInto(src + srcUsed, frames); r < 0) return r;
        srcUsed += static_cast<std::size_t>(frames) * srcBlockBytes_;
        if (int r = EncodeFifo(dst, dstBytes, dstUsed, false); r != kOk) return r;
    }
    if (!end || held_) return kOk;

    // The end: the remainder of less than a block, then the resampler's and the encoder's
    // buffered audio.
    if (!flushSent_) {
        const std::size_t restFrames = (srcBytes - srcUsed) / srcBlockBytes_;
        if (restFrames > 0) {
            if (int r = ResampleInto(src + srcUsed, static_cast<int>(restFrames)); r < 0) return r;
        }
        srcUsed = srcBytes;  // a partial sample frame carries nothing
        for (;;) {
            if (int r = EncodeFifo(dst, dstBytes, dstUsed, false); r != kOk) return r;
            if (held_) return kOk;
            const int got = ResampleInto(nullptr, 0);
            if (got < 0) return got;
            if (got == 0) break;
        }
        if (int r = EncodeFifo(dst, dstBytes, dstUsed, true); r != kOk) return r;
        if (held_) return kOk;
        if (SendFrame(nullptr, dst, dstBytes, dstUsed) < 0) return kErrNotPossible;
        flushSent_ = true;
    } else {
        srcUsed = srcBytes;
    }
    return ReceivePackets(dst, dstBytes, dstUsed);
}

// Convert at the same rate and channels: frames straight from the caller's samples, no FIFO.
int CodecStream::Impl::ConvertSameShape(const std::uint8_t* src, std::size_t srcBytes,
                                        std::uint8_t* dst, std::size_t dstBytes, bool end,
                                        std::size_t usable, std::size_t& srcUsed,
                                        std::size_t& dstUsed) {
    while (!held_ && srcUsed < usable) {
        const auto available = static_cast<int>(
            std::min<std::size_t>(chunkFrames_, (usable - srcUsed) / srcBlockBytes_));
        int frames = frameSamples_ > 0 ? frameSamples_ : available;
        if (frameSamples_ == 0 && encodedBytesPerSample_ > 0) {
            // A frame of any size: as large as its packet fits the room left (where the
            // encoder then writes it), and at least one sample frame.
            const std::size_t room = dstBytes - dstUsed;
            const std::size_t fits =
                room > AV_INPUT_BUFFER_PADDING_SIZE
                    ? (room - AV_INPUT_BUFFER_PADDING_SIZE) / encodedBytesPerSample_
                    : 0;
            frames = static_cast<int>(
                std::min(static_cast<std::size_t>(frames), std::max<std::size_t>(fits, 1)));
        }
        if (int r = EncodeFrom(src + srcUsed, frames, dst, dstBytes, dstUsed); r != kOk) return r;
        srcUsed += static_cast<std::size_t>(frames) * srcBlockBytes_;
    }
    if (!end || held_) return kOk;
    if (!flushSent_) {
        // The end: the remainder of less than a block as the last frame (padded by
        // libavcodec where the encoder needs whole frames), then the encoder's delay.
        const std::uint8_t* rest = src + srcUsed;
        const std::size_t restFrames = (srcBytes - srcUsed) / srcBlockBytes_;
        srcUsed = srcBytes;  // a partial sample frame carries nothing
        if (restFrames > 0) {
            const int r = EncodeFrom(rest, static_cast<int>(restFrames), dst, dstBytes, dstUsed);
            if (r != kOk) return r;
            if (held_) return kOk;
        }
        if (SendFrame(nullptr, dst, dstBytes, dstUsed) < 0) return kErrNotPossible;
        flushSent_ = true;
    } else {
        srcUsed = srcBytes;
    }
    return ReceivePackets(dst, dstBytes, dstUsed);
}

}  // namespace tw::codec

#pragma once
// Owning handles for the FFmpeg objects the codec manager uses: each C handle is wrapped
// exactly once, so no early return can leak one. Internal to platform/codec.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace tw::codec {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct FormatContextFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct IoContextFree {
    void operator()(AVIOContext* io) const {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct BufferPoolFree {
    // Buffers still held by packets stay valid; the pool goes when the last one returns.
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
struct DictionaryFree {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolFree>;

// Planar or interleaved sample planes allocated by av_samples_alloc_array_and_samples.
class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;
    ~SampleBuffer() { Free(); }

    // False when the allocation failed.
    bool Allocate(int channels, int sampleCount, AVSampleFormat format) {
        Free();
        int lineSize = 0;
        if (av_samples_alloc_array_and_samples(&planes_, &lineSize, channels, sampleCount, format,
                                               0) < 0) {
            planes_ = nullptr;
            return false;
        }
        capacity_ = sampleCount;
        return true;
    }
    std::uint8_t** Planes() const { return planes_; }
    int Capacity() const { return capacity_; }

private:
    void Free() {
        if (planes_) {
            av_freep(&planes_[0]);
            av_freep(&planes_);
        }
        capacity_ = 0;
    }
    std::uint8_t** planes_ = nullptr;
    int capacity_ = 0;
};

}  // namespace tw::codec

#include "platform/codec/CodecManager.h"

#include "platform/codec/CodecResult.h"
#include "platform/codec/EncoderOptions.h"
#include "platform/codec/EncoderSetup.h"
#include "platform/codec/FmtChunk.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

namespace tw::codec {
namespace {

// The order here carries through Candidates into the order of Formats(). Each entry adds trial
// opens: PCM alone tries 9 rates, 2 sample sizes and 2 channel counts, 36 in all.
constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// Bit rates (kbit/s) LAME accepts: MPEG-1 for 32000 Hz and up, MPEG-2 and 2.5 below.
constexpr int kMp3RatesMpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMp3RatesMpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kMp2RatesMpeg1[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

// Quality mode must still run 20 times faster than real time on one core (tools/codec-bench
// measures it). LAME's level 2 came to 0.03-0.047 s per audio second here, too close to the
// limit, so quality mode keeps LAME's own default level 3 (0.015-0.025 s); fast mode takes its
// fastest level 9.
// The ADPCM encoders run without trellis search in both modes: libavcodec 59's trellis search
// (level 1) reads through a null pointer on some audio (found by the codec stream fuzzer with
// IMA ADPCM, 8 kHz mono, quality mode), which would end a long recording with a crash; it
// gained about a decibel.
constexpr int kLameQualityLevel = 3;
constexpr int kLameFastLevel = 9;

struct FixedDriver {
    std::uint16_t tag;
    const char* tagName;
    DriverKind kind;
    const char* encoder;
};

// The order decides the driver ids. These tags are taken before the general encoder search runs,
// so no encoder found there can replace one of these drivers when its encoder is present.
constexpr FixedDriver kFixedDrivers[] = {
    {1, "PCM", DriverKind::Pcm, "pcm_s16le"},
    {0x11, "IMA ADPCM", DriverKind::Adpcm, "adpcm_ima_wav"},
    {2, "Microsoft ADPCM", DriverKind::Adpcm, "adpcm_ms"},
    {0x31, "GSM 6.10", DriverKind::Gsm, "libgsm_ms"},
    {6, "CCITT A-Law", DriverKind::G711, "pcm_alaw"},
    {7, "CCITT u-Law", DriverKind::G711, "pcm_mulaw"},
    {0x55, "MPEG Layer-3", DriverKind::Mp3, "libmp3lame"},
    {0x50, "MPEG Layer-2", DriverKind::Mp2, "mp2"},
};

// Codecs whose WAV form libavformat cannot read back: its WAV reader cuts Speex packets at
// the block align, so the decoder gets broken frames.
constexpr AVCodecID kUnreadableInWav[] = {AV_CODEC_ID_SPEEX};

// Where several encoders share a tag, these are taken first.
constexpr const char* kPreferredEncoders[] = {"libopus", "libvorbis"};

// A codec flagged both lossless and lossy counts as lossy, because the flag pair says only that it
// can work either way. An unknown descriptor also gives false.
bool IsLossless(const AVCodec& codec) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(codec.id);
    return d && (d->props & AV_CODEC_PROP_LOSSLESS) && !(d->props & AV_CODEC_PROP_LOSSY);
}

// Encoders whose packets vary in size with the audio (FLAC): a WAV header states the length
// of its data as bytes divided by nAvgBytesPerSec, and a bare stream of their frames has no
// stream header a player needs, so neither file type can describe such a recording.
bool VariableSize(const AVCodec& codec) {
    return IsLossless(codec) && av_get_bits_per_sample(codec.id) == 0;
}

bool SupportsRate(const AVCodec& codec, int rate) {
    // G.722 is defined for 16,000 Hz only, though libavcodec's encoder takes any rate.
    if (codec.id == AV_CODEC_ID_ADPCM_G722) return rate == 16000;
    // Without a list the encoder states no restriction, so the rate is accepted here and the trial
    // open decides. A list ends with 0.
    if (!codec.supported_samplerates) return true;
    for (const int* r = codec.supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

std::string GroupThousands(std::uint32_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits left are a multiple of three: for 44100 that is i = 2
        // with 3 left, giving 44,100. The test i > 0 prevents a leading comma for lengths such as
        // 3 or 6.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Opens the encoder for one set-up and captures the resulting fmt chunk in record. False means the
// combination is not offered; the context is released on every path by its smart pointer.
bool OpenForFmt(const EncoderSetup& setup, FormatRecord& record) {
    CodecContextPtr ctx(avcodec_alloc_context3(setup.encoder));
    if (!ctx) return false;
    ConfigureEncoder(*ctx, setup, StreamMode::Quality);
    if (avcodec_open2(ctx.get(), setup.encoder, nullptr) < 0) return false;
    // The WAV writer puts bit_rate / 8 into nAvgBytesPerSec, which players use for durations
    // and seeking. Codecs of a fixed sample size have the rate their samples make; block
    // codecs (IMA and Microsoft ADPCM) leave it unset: it follows from the blocks.
    const int bitsPerSample = av_get_bits_per_sample(setup.encoder->id);
    // This has to follow the open, which fills in block_align and frame_size, and precede the
    // capture, which reads the context. Fixed sample size: 16,000 Hz mono at 4 bits gives 64,000
    // bit/s. Block codec: 512-byte blocks of 1,017 samples at 22,050 Hz give 88,807 bit/s.
    if (setup.kind == DriverKind::Generic && bitsPerSample > 0)
        ctx->bit_rate = std::int64_t(ctx->sample_rate) * ctx->ch_layout.nb_channels * bitsPerSample;
    else if (ctx->bit_rate == 0 && ctx->block_align > 0 && ctx->frame_size > 0)
        ctx->bit_rate =
            av_rescale(std::int64_t(ctx->sample_rate) * ctx->block_align, 8, ctx->frame_size);
    return CaptureFmtChunk(*ctx, record);
}

}  // namespace

// Keeps the fmt chunk bytes together with the set-up that produced them, so that a matching record
// leads straight back to encoder parameters.
struct CodecManager::Entry {
    FormatRecord record;
    EncoderSetup setup;
};

struct CodecManager::Driver {
    std::uint16_t tag = 0;
    std::string tagName;
    DriverKind kind = DriverKind::Generic;
    const AVCodec* encoder = nullptr;  // for PCM the 16-bit encoder
    bool enumerated = false;
    int opens = -1;  // whether the encoder opens for one candidate; -1 not yet known
    std::vector<Entry> formats;
};

// Two passes make interleaved 16-bit win over planar 16-bit whatever the order of the encoder's
// list. An encoder with neither gets its first listed format, so callers have to look at the
// context's sample_fmt before feeding samples.
AVSampleFormat PreferredSampleFormat(const AVCodec& encoder) {
    if (!encoder.sample_fmts) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = encoder.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    for (const AVSampleFormat* f = encoder.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16P) return *f;
    return encoder.sample_fmts[0];
}

void ConfigureEncoder(AVCodecContext& ctx, const EncoderSetup& setup, StreamMode mode) {
    ctx.sample_rate = setup.sampleRate;
    av_channel_layout_uninit(&ctx.ch_layout);
    av_channel_layout_default(&ctx.ch_layout, setup.channels);
    ctx.sample_fmt = PreferredSampleFormat(*setup.encoder);
    ctx.bit_rate = setup.bitRate;
    ctx.time_base = AVRational{1, setup.sampleRate};
    const bool fast = mode == StreamMode::Fast;
    switch (setup.kind) {
        case DriverKind::Adpcm:
            av_opt_set_int(ctx.priv_data, "block_size", setup.blockBytes, 0);
            ctx.trellis = 0;
            break;
        case DriverKind::Mp3:
            ctx.compression_level = fast ? kLameFastLevel : kLameQualityLevel;
            break;
        case DriverKind::Generic:
            if (setup.encoder->id == AV_CODEC_ID_FLAC) ctx.compression_level = fast ? 0 : 5;
            break;
        default:
            break;
    }
}

// The static is constructed on the first call, and the language makes simultaneous first calls
// wait for that construction.
CodecManager& CodecManager::Instance() {
    static CodecManager manager;
    return manager;
}

CodecManager::CodecManager() {
    // Failed trial opens during enumeration are expected; keep them off the console.
    av_log_set_level(AV_LOG_FATAL);
    for (const FixedDriver& fixed : kFixedDrivers) {
        const AVCodec* encoder = avcodec_find_encoder_by_name(fixed.encoder);
        if (!encoder) continue;
        Driver d;
        d.tag = fixed.tag;
        d.tagName = fixed.tagName;
        d.kind = fixed.kind;
        d.encoder = encoder;
        drivers_.push_back(std::move(d));
    }

    // Every further encoder with a WAV tag: the preferred encoders first, then the rest in
    // libavcodec's order; one driver per tag.
    const AVCodecTag* const tagTables[] = {avformat_get_riff_audio_tags(), nullptr};
    std::vector<const AVCodec*> encoders;
    for (const char* name : kPreferredEncoders)
        if (const AVCodec* c = avcodec_find_encoder_by_name(name)) encoders.push_back(c);
    void* it = nullptr;
    while (const AVCodec* c = av_codec_iterate(&it))
        if (av_codec_is_encoder(c) && c->type == AVMEDIA_TYPE_AUDIO) encoders.push_back(c);
    for (const AVCodec* c : encoders) {
        if (c->capabilities & AV_CODEC_CAP_EXPERIMENTAL) continue;
        if (!avcodec_find_decoder(c->id)) continue;
        if (std::find(std::begin(kUnreadableInWav), std::end(kUnreadableInWav), c->id) !=
            std::end(kUnreadableInWav))
            continue;
        if (VariableSize(*c)) continue;
        const unsigned tag = av_codec_get_tag(tagTables, c->id);
        if (tag == 0 || tag > 0xFFFF || tag == kTagPcm || tag == 0xFFFE) continue;
        if (DriverForTag(static_cast<std::uint16_t>(tag))) continue;
        Driver d;
        d.tag = static_cast<std::uint16_t>(tag);
        const AVCodecDescriptor* desc = avcodec_descriptor_get(c->id);
        d.tagName = desc && desc->long_name ? desc->long_name : c->name;
        d.kind = DriverKind::Generic;
        d.encoder = c;
        drivers_.push_back(std::move(d));
    }
}

CodecManager::~CodecManager() = default;

int CodecManager::DriverCount() const { return static_cast<int>(drivers_.size()); }

// The pointer stays valid after construction because drivers_ no longer grows. The constructor,
// which still adds drivers, only tests the result for null.
CodecManager::Driver* CodecManager::DriverForTag(std::uint16_t tag) {
    for (Driver& d : drivers_)
        if (d.tag == tag) return &d;
    return nullptr;
}

namespace {

template <typename Driver>
std::vector<EncoderSetup> Candidates(const Driver& driver) {
    std::vector<EncoderSetup> out;
    auto add = [&](const AVCodec* enc, int rate, int channels, std::int64_t bitRate,
                   int blockBytes) {
        EncoderSetup s;
        s.encoder = enc;
        s.kind = driver.kind;
        s.sampleRate = rate;
        s.channels = channels;
        s.bitRate = bitRate;
        s.blockBytes = blockBytes;
        out.push_back(s);
    };
    switch (driver.kind) {
        case DriverKind::Pcm: {
            const AVCodec* u8 = avcodec_find_encoder(AV_CODEC_ID_PCM_U8);
            for (int rate : kRates)
                for (const AVCodec* enc : {u8, driver.encoder})
                    for (int ch : {1, 2})
                        if (enc) add(enc, rate, ch, 0, 0);
            break;
        }
        case DriverKind::Adpcm:
            for (int rate : kRates)
                for (int ch : {1, 2})
                    add(driver.encoder, rate, ch, 0, 256 * ch * std::max(1, rate / 11025));
            break;
        case DriverKind::Gsm:
            add(driver.encoder, 8000, 1, 13000, 0);
            break;
        case DriverKind::G711:
            for (int rate : kRates)
                for (int ch : {1, 2}) add(driver.encoder, rate, ch, 0, 0);
            break;
        case DriverKind::Mp3:
            for (int rate : kRates) {
                const auto& rates = rate >= 32000 ? kMp3RatesMpeg1 : kMp3RatesMpeg2;
                for (int kbit : rates)
                    for (int ch : {1, 2}) add(driver.encoder, rate, ch, kbit * 1000, 0);
            }
            break;
        case DriverKind::Mp2:
            for (int rate : kRates) {
                if (!SupportsRate(*driver.encoder, rate)) continue;
                const auto& rates = rate >= 32000 ? kMp2RatesMpeg1 : kMp3RatesMpeg2;
                for (int kbit : rates)
                    for (int ch : {1, 2}) add(driver.encoder, rate, ch, kbit * 1000, 0);
            }
            break;
        case DriverKind::Generic: {
            // Lossless codecs and those of a fixed sample size have no bit rate to choose;
            // G.726 has four; the others get 64 kbit/s per channel.
            const AVCodec& enc = *driver.encoder;
            const bool noChoice = IsLossless(enc) || av_get_bits_per_sample(enc.id) > 0;
            for (int rate : kRates) {
                if (!SupportsRate(enc, rate)) continue;
                for (int ch : {1, 2}) {
                    if (enc.id == AV_CODEC_ID_ADPCM_G726) {
                        // The bit rate is the rate times the bits per code (2 to 5).
                        for (int bits : {2, 3, 4, 5})
                            add(&enc, rate, ch, std::int64_t(bits) * rate * ch, 0);
                    } else {
                        add(&enc, rate, ch, noChoice ? 0 : 64000 * ch, 0);
                    }
                }
            }
            break;
        }
    }
    return out;
}

}  // namespace

std::optional<FormatRecord> CodecManager::RecordLocked(const EncoderSetup& setup) {
    const auto key = std::make_tuple(static_cast<const void*>(setup.encoder), setup.sampleRate,
                                     setup.channels, setup.bitRate, setup.blockBytes);
    auto it = fmtChunks_.find(key);
    if (it != fmtChunks_.end()) return it->second;
    std::optional<FormatRecord> record;
    FormatRecord r;
    if (OpenForFmt(setup, r) && ParseFormat(r.View())) record = r;
    fmtChunks_.emplace(key, record);
    return record;
}

std::optional<FormatRecord> CodecManager::ListedRecordLocked(const EncoderSetup& setup) {
    // LAME takes milliseconds to open, and an MPEG Layer-3 fmt chunk differs between bit
    // rates only in nAvgBytesPerSec: one encoder per rate and channel count describes them
    // all (FormatCheckTest compares every record with one of its own encoder). Layer-2's
    // chunk carries the bit rate in more fields, and its encoder opens quickly.
    if (setup.kind != DriverKind::Mp3) return RecordLocked(setup);
    const auto& rates = setup.sampleRate >= 32000 ? std::span<const int>(kMp3RatesMpeg1)
                                                  : std::span<const int>(kMp3RatesMpeg2);
    EncoderSetup model = setup;
    model.bitRate = std::int64_t(rates[rates.size() / 2]) * 1000;
    auto record = RecordLocked(model);
    if (!record) return record;
    const auto avg = static_cast<std::uint32_t>(setup.bitRate / 8);
    for (int i = 0; i < 4; ++i) record->bytes[8 + i] = static_cast<std::uint8_t>(avg >> (8 * i));
    return record;
}

const std::vector<CodecManager::Entry>& CodecManager::FormatsLocked(Driver& driver) {
    if (driver.enumerated) return driver.formats;
    for (const EncoderSetup& setup : Candidates(driver)) {
        const auto record = ListedRecordLocked(setup);
        // The record must be one this layer reads back, with the tag the driver offers.
        if (!record || record->Fields().tag != driver.tag) continue;
        const bool duplicate = std::any_of(driver.formats.begin(), driver.formats.end(),
                                           [&](const Entry& o) { return o.record == *record; });
        if (!duplicate) driver.formats.push_back({*record, setup});
    }
    driver.enumerated = true;
    return driver.formats;
}

std::size_t CodecManager::CountLocked(Driver& driver) {
    if (driver.enumerated) return driver.formats.size();
    // Without listing every format: the candidates, provided the encoder opens for one.
    const std::vector<EncoderSetup> candidates = Candidates(driver);
    if (driver.opens < 0) {
        driver.opens = 0;
        for (const EncoderSetup& setup : candidates) {
            const auto record = RecordLocked(setup);
            if (record && record->Fields().tag == driver.tag) {
                driver.opens = 1;
                break;
            }
        }
    }
    return driver.opens ? candidates.size() : 0;
}

std::vector<FormatTagDetails> CodecManager::Tags() {
    std::lock_guard lock(mutex_);
    std::vector<FormatTagDetails> out;
    for (std::size_t i = 0; i < drivers_.size(); ++i) {
        Driver& d = drivers_[i];
        const std::size_t count = CountLocked(d);
        if (count == 0) continue;
        out.push_back({d.tag, d.tagName, static_cast<int>(i + 1), count});
    }
    return out;
}

int CodecManager::TagDetails(std::uint16_t tag, FormatTagDetails& details) {
    std::lock_guard lock(mutex_);
    Driver* d = DriverForTag(tag);
    if (!d) return kErrNotPossible;
    const std::size_t count = CountLocked(*d);
    if (count == 0) return kErrNotPossible;
    details = {d->tag, d->tagName, static_cast<int>(d - drivers_.data()) + 1, count};
    return kOk;
}

// Returns copies, so the caller can use the records without holding the lock.
std::vector<FormatRecord> CodecManager::Formats(std::uint16_t tag) {
    std::lock_guard lock(mutex_);
    std::vector<FormatRecord> out;
    Driver* d = DriverForTag(tag);
    if (!d) return out;
    for (const Entry& e : FormatsLocked(*d)) out.push_back(e.record);
    return out;
}

int CodecManager::Describe(std::span<const std::uint8_t> record, std::string& description) {
    auto f = ParseFormat(record);
    if (!f) return kErrInvalidParam;
    bool showBits = f->tag == kTagPcm;
    {
        // The lock covers just the driver lookup; parsing before it and building the text after it
        // use local data.
        std::lock_guard lock(mutex_);
        const Driver* d = DriverForTag(f->tag);
        if (!d) return kErrNotPossible;
        // Bits say something for sample-based codecs (ADPCM, G.711) and lossless ones; the
        // 16 the WAV writer puts into other compressed formats does not.
        showBits =
            showBits || av_get_bits_per_sample(d->encoder->id) > 0 || IsLossless(*d->encoder);
    }
    std::string text;
    if (f->tag != kTagPcm && f->avgBytesPerSec > 0) {
        // Rounds to the nearest kbit/s: 11,100 bytes per second are 88,800 bits and show as 89.
        // The ull suffix makes the product 64 bits wide, since large byte rates times 8 exceed 32
        // bits.
        const std::uint32_t kbit = (f->avgBytesPerSec * 8ull + 500) / 1000;
        text += std::to_string(kbit) + " kBit/s, ";
    }
    text += GroupThousands(f->sampleRate) + " Hz, ";
    if (showBits && f->bitsPerSample > 0) text += std::to_string(f->bitsPerSample) + " Bit, ";
    if (f->channels == 1)
        text += "Mono";
    else if (f->channels == 2)
        text += "Stereo";
    else
        text += std::to_string(f->channels) + " Channels";
    description = text;
    return kOk;
}

int CodecManager::Suggest(std::span<const std::uint8_t> output, FormatRecord& capture) {
    auto f = ParseFormat(output);
    if (!f) return kErrInvalidParam;
    FormatRecord canonical;
    std::string problem;
    if (int r = Check(output, canonical, problem); r != kOk) return r;
    if (f->tag == kTagPcm) {
        capture = canonical;
        return kOk;
    }
    const FormatFields c = canonical.Fields();
    capture = MakePcmRecord(c.sampleRate, c.channels, 16);
    return kOk;
}

int CodecManager::MatchLocked(Driver& driver, const FormatFields& f, EncoderSetup& setup,
                              std::string& why) {
    const int rate = static_cast<int>(f.sampleRate);
    const std::string where = GroupThousands(f.sampleRate) + " Hz";
    if (f.channels > 2) {
        why = "only mono and stereo can be recorded";
        return kErrNotPossible;
    }
    if (driver.kind == DriverKind::Pcm) {
        if (f.bitsPerSample != 8 && f.bitsPerSample != 16) {
            why = "PCM is recorded with 8 or 16 bits only";
            return kErrNotPossible;
        }
        if (rate < 1000 || rate > 384000) {
            why = "the sample rate of " + where + " is outside what sound cards record";
            return kErrNotPossible;
        }
        setup = EncoderSetup{};
        setup.kind = DriverKind::Pcm;
        setup.encoder =
            avcodec_find_encoder(f.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE);
        setup.sampleRate = rate;
        setup.channels = f.channels;
        return setup.encoder ? kOk : kErrNotPossible;
    }
    if (!SupportsRate(*driver.encoder, rate) || rate < 1000 || rate > 384000) {
        why = "its encoder does not take " + where;
        return kErrNotPossible;
    }
    setup = EncoderSetup{};
    setup.encoder = driver.encoder;
    setup.kind = driver.kind;
    setup.sampleRate = rate;
    setup.channels = f.channels;
    const std::int64_t bitRate = std::int64_t(f.avgBytesPerSec) * 8;
    switch (driver.kind) {
        case DriverKind::Adpcm:
            // The block size defines the format; samples per block and (Microsoft ADPCM) the
            // coefficient table follow from it and come from the encoder.
            setup.blockBytes = f.blockAlign;
            return kOk;
        case DriverKind::Mp3:
        case DriverKind::Mp2: {
            const bool mpeg1 = rate >= 32000;
            const std::span<const int> rates = driver.kind == DriverKind::Mp2 && mpeg1
                                                   ? std::span<const int>(kMp2RatesMpeg1)
                                               : mpeg1 ? std::span<const int>(kMp3RatesMpeg1)
                                                       : std::span<const int>(kMp3RatesMpeg2);
            for (int kbit : rates)
                if (std::int64_t(kbit) * 1000 == bitRate) {
                    setup.bitRate = bitRate;
                    return kOk;
                }
            why = driver.tagName + " has no bit rate of " + std::to_string((bitRate + 500) / 1000) +
                  " kBit/s at " + where;
            return kErrNotPossible;
        }
        case DriverKind::Gsm:
        case DriverKind::G711:
        case DriverKind::Generic:
        case DriverKind::Pcm:
            break;
    }
    // The remaining codecs have at most a bit rate to choose: the listed candidate of this
    // rate and channel count, and where there are several (G.726), the one of the record.
    std::optional<EncoderSetup> match;
    for (const EncoderSetup& c : Candidates(driver)) {
        if (c.sampleRate != rate || c.channels != f.channels) continue;
        if (!match) match = c;
        if (c.bitRate == bitRate) {
            match = c;
            break;
        }
    }
    if (driver.encoder->id == AV_CODEC_ID_ADPCM_G726 && match && match->bitRate != bitRate) {
        why = "G.726 records 2 to 5 bits per code, not " + std::to_string((bitRate + 500) / 1000) +
              " kBit/s at " + where;
        return kErrNotPossible;
    }
    if (!match) {
        why = "its encoder does not take " + where +
              std::string(f.channels == 1 ? " mono" : " stereo");
        return kErrNotPossible;
    }
    setup = *match;
    return kOk;
}

int CodecManager::FindSetup(std::span<const std::uint8_t> record, EncoderSetup& setup,
                            int& driverId) {
    auto f = ParseFormat(record);
    if (!f) return kErrInvalidParam;
    std::lock_guard lock(mutex_);
    Driver* d = DriverForTag(f->tag);
    if (!d) return kErrNotPossible;
    driverId = static_cast<int>(d - drivers_.data()) + 1;
    std::string why;
    return MatchLocked(*d, *f, setup, why);
}

std::string CodecManager::NameFormat(const FormatFields& f) {
    std::string name;
    if (const Driver* d = DriverForTag(f.tag)) {
        name = d->tagName;
    } else {
        const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
        const AVCodecDescriptor* desc = avcodec_descriptor_get(av_codec_get_id(tables, f.tag));
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", unsigned(f.tag));
        name = desc && desc->long_name ? desc->long_name : std::string("format tag ") + hex;
    }
    // The bit rate only where an encoder of ours stands behind it.
    if (f.tag != kTagPcm && f.avgBytesPerSec > 0 && DriverForTag(f.tag))
        name += ", " + std::to_string((f.avgBytesPerSec * 8ull + 500) / 1000) + " kBit/s";
    name += ", " + GroupThousands(f.sampleRate) + " Hz";
    if (f.tag == kTagPcm) name += ", " + std::to_string(f.bitsPerSample) + " Bit";
    name += f.channels == 1   ? ", Mono"
            : f.channels == 2 ? ", Stereo"
                              : ", " + std::to_string(f.channels) + " Channels";
    return name;
}

int CodecManager::Check(std::span<const std::uint8_t> record, FormatRecord& canonical,
                        std::string& problem) {
    problem.clear();
    auto f = ParseFormat(record);
    if (!f) {
        problem = "The stored format is damaged (its header is not a valid audio format).";
        return kErrInvalidParam;
    }
    std::lock_guard lock(mutex_);
    std::string why;
    int r = kErrNotPossible;
    Driver* d = DriverForTag(f->tag);
    EncoderSetup setup;
    if (!d) {
        const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
        const AVCodec* encoder = avcodec_find_encoder(av_codec_get_id(tables, f->tag));
        if (encoder && VariableSize(*encoder))
            why =
                "its compressed size varies with the sound, so neither a WAV header nor a "
                "headerless file could tell the length of the recording";
        else
            why = "no installed encoder writes it";
    } else if ((r = MatchLocked(*d, *f, setup, why)) == kOk) {
        if (d->kind == DriverKind::Pcm) {
            canonical = MakePcmRecord(f->sampleRate, f->channels, f->bitsPerSample);
            return kOk;
        }
        const auto made = RecordLocked(setup);
        // The encoder must make what defines the record, not something near it (an ADPCM
        // block size out of its range falls back to its default).
        const FormatFields m = made ? made->Fields() : FormatFields{};
        const bool same = made && m.tag == d->tag && m.sampleRate == f->sampleRate &&
                          m.channels == f->channels &&
                          (d->kind != DriverKind::Adpcm || m.blockAlign == f->blockAlign);
        if (same) {
            canonical = *made;
            return kOk;
        }
        r = kErrNotPossible;
        why = d->kind == DriverKind::Adpcm && made ? "its encoder does not make blocks of " +
                                                         std::to_string(f->blockAlign) + " bytes"
                                                   : "its encoder refuses these settings";
    }
    problem = "The format \"" + NameFormat(*f) + "\" cannot be recorded: " + why + ".";
    return r;
}

// Runs the full search and drops the set-up, so a known tag alone is not enough: the record must
// match a format too.
int CodecManager::FindDriver(std::span<const std::uint8_t> record, int& driverId) {
    EncoderSetup setup;
    return FindSetup(record, setup, driverId);
}

// Needs no lock, because the driver table and its tags are constant after construction; the mutex
// protects only the format lists and their enumerated flags.
std::uint16_t CodecManager::DriverTag(int driverId) const {
    if (driverId < 1 || driverId > DriverCount()) return 0;
    return drivers_[static_cast<std::size_t>(driverId - 1)].tag;
}

// The encoder belongs to libavcodec and lives as long as the library, so the caller must not free
// it.
const AVCodec* CodecManager::DriverEncoder(int driverId) const {
    if (driverId < 1 || driverId > DriverCount()) return nullptr;
    return drivers_[static_cast<std::size_t>(driverId - 1)].encoder;
}

// Reads only constant driver fields and so takes no lock. The result is built in a local object
// and copied at the end, which leaves details unchanged for an unknown id.
int CodecManager::GetDriverDetails(int driverId, DriverDetails& details) {
    if (driverId < 1 || driverId > DriverCount()) return kErrInvalidHandle;
    const Driver& d = drivers_[static_cast<std::size_t>(driverId - 1)];
    const unsigned v = avcodec_version();
    DriverDetails out;
    // As an example, major 3, minor 5 and micro 100 pack to 0x03050064.
    out.version =
        (AV_VERSION_MAJOR(v) << 24) | (AV_VERSION_MINOR(v) << 16) | (AV_VERSION_MICRO(v) & 0xFFFF);
    // The PCM driver gets a neutral name since its encoder field names only the 16-bit half of
    // what it offers.
    out.shortName = d.kind == DriverKind::Pcm ? "pcm" : d.encoder->name;
    if (d.kind == DriverKind::Pcm)
        out.longName = "PCM converter (libswresample and libavcodec)";
    else
        out.longName = std::string(d.tagName) + " encoder (libavcodec " + d.encoder->name + ")";
    out.copyright = "Copyright (c) the FFmpeg developers";
    if (d.encoder->id == AV_CODEC_ID_MP3 && std::strcmp(d.encoder->name, "libmp3lame") == 0)
        out.copyright += "; LAME encoder copyright (c) the LAME project";
    if (std::strncmp(d.encoder->name, "libgsm", 6) == 0)
        out.copyright +=
            "; GSM 06.10 codec copyright (c) Jutta Degener and Carsten Bormann, "
            "Technische Universitaet Berlin";
    out.licensing = std::string("Licensed under the ") + avcodec_license();
    out.features = "Converts 8- and 16-bit PCM to " + d.tagName +
                   " with a fast (real-time) and a quality mode";
    out.hasAbout = true;
    // PCM is excluded outright; for the others the settings dialog is worth offering only if
    // UserOptions finds at least one option.
    out.hasSettings = d.kind != DriverKind::Pcm && !UserOptions(*d.encoder).empty();
    details = out;
    return kOk;
}

}  // namespace tw::codec

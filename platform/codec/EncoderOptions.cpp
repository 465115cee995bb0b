#include "platform/codec/EncoderOptions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace tw::codec {
namespace {

// Options that would make the file differ from its format record: the ADPCM block size and
// G.726's bits per code are fields of the format (chosen in the format list); LAME's average
// bit rate mode makes frames of varying size, whose length the WAV header and the remaining
// time, both reckoned from nAvgBytesPerSec, could not tell.
bool ManagedByUs(const AVCodec& encoder, const char* name) {
    if (std::strcmp(name, "block_size") == 0) return true;
    if (encoder.id == AV_CODEC_ID_ADPCM_G726 && std::strcmp(name, "code_size") == 0) return true;
    return encoder.id == AV_CODEC_ID_MP3 && std::strcmp(name, "abr") == 0;
}

}  // namespace

std::vector<EncoderOption> UserOptions(const AVCodec& encoder) {
    std::vector<EncoderOption> out;
    const AVClass* cls = encoder.priv_class;
    if (cls) {
        const AVOption* o = nullptr;
        while ((o = av_opt_next(&cls, o))) {
            if (o->type == AV_OPT_TYPE_CONST || ManagedByUs(encoder, o->name)) continue;
            if (!(o->flags & AV_OPT_FLAG_ENCODING_PARAM)) continue;
            EncoderOption option;
            option.name = o->name;
            option.description = o->help ? o->help : o->name;
            if (o->type == AV_OPT_TYPE_BOOL) {
                option.kind = EncoderOption::Kind::Bool;
                option.minimum = 0;
                option.maximum = 1;
            } else if (o->type == AV_OPT_TYPE_INT || o->type == AV_OPT_TYPE_INT64) {
                option.kind = EncoderOption::Kind::Int;
                option.minimum = static_cast<std::int64_t>(o->min);
                option.maximum = static_cast<std::int64_t>(o->max);
            } else {
                continue;  // floats, texts and lists are not offered
            }
            option.defaultValue = o->default_val.i64;
            if (o->unit && option.kind == EncoderOption::Kind::Int) {
                const AVOption* c = nullptr;
                while ((c = av_opt_next(&cls, c)))
                    if (c->type == AV_OPT_TYPE_CONST && c->unit &&
                        std::strcmp(c->unit, o->unit) == 0)
                        option.choices.emplace_back(c->help && *c->help ? c->help : c->name,
                                                    c->default_val.i64);
                if (!option.choices.empty()) option.kind = EncoderOption::Kind::Choice;
            }
            out.push_back(std::move(option));
        }
    }
    return out;
}

}  // namespace tw::codec

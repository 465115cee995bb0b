/*
 * Builds the list of whole-number options a user may set for an encoder, taken from the encoder's
 * own AVOption table, and adds one for libmp3lame by hand. CodecSettings checks names and values
 * against this list, so an option left out here can be neither stored nor applied.
 */
#include "platform/codec/EncoderOptions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace tw::codec {
namespace {

// A name matched here is dropped from the list, so an entry for it in the settings file has no
// effect.
bool ManagedByUs(const char* name) { return std::strcmp(name, "block_size") == 0; }

}  // namespace

std::vector<EncoderOption> UserOptions(const AVCodec& encoder) {
    std::vector<EncoderOption> out;
    const AVClass* cls = encoder.priv_class;
    if (cls) {
        const AVOption* o = nullptr;
        // av_opt_next expects an object that begins with an AVClass pointer; the address of cls
        // serves as one, so no encoder context is needed.
        while ((o = av_opt_next(&cls, o))) {
            if (o->type == AV_OPT_TYPE_CONST || ManagedByUs(o->name)) continue;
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
            // Named constants stand in the same table and belong to an option when their unit
            // texts match. An option with a unit but no such constants stays a plain Int with its
            // range.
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
    if (std::strcmp(encoder.name, "libmp3lame") == 0) {
        EncoderOption vbr;
        vbr.name = kVbrQualityOption;
        vbr.description = "variable bit rate quality (instead of the format's constant rate)";
        vbr.kind = EncoderOption::Kind::Choice;
        // -1 is a listed choice meaning off, so with 0 to 9 there are 11 choices; ApplyTo changes
        // the context only from 0 up.
        vbr.minimum = -1;
        vbr.maximum = 9;
        vbr.defaultValue = -1;
        vbr.choices.emplace_back("off (constant bit rate)", -1);
        for (int q = 0; q <= 9; ++q)
            vbr.choices.emplace_back(std::to_string(q) + (q == 0   ? " (best)"
                                                          : q == 9 ? " (smallest)"
                                                                   : ""),
                                     q);
        out.push_back(std::move(vbr));
    }
    return out;
}

}  // namespace tw::codec

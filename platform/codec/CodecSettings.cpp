/*
 * Reads, checks and stores encoder options as decimal text, and turns the stored ones into the
 * dictionary an encoder is opened with. Reading, writing and applying all take the permitted
 * options from UserOptions and test values with InRange, so the same limits hold in both
 * directions. The object keeps no values itself; the file is the only state.
 */
#include "platform/codec/CodecSettings.h"

#include "platform/codec/EncoderOptions.h"
#include "platform/codec/UserConfigPath.h"
#include "platform/profile/ProfileFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

#include <charconv>

namespace tw::codec {
namespace {

constexpr const char* kFileName = "codecs.ini";

std::optional<EncoderOption> FindOption(const std::string& encoderName, const std::string& option) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!encoder) return std::nullopt;
    for (EncoderOption& o : UserOptions(*encoder))
        if (o.name == option) return o;
    return std::nullopt;
}

// A choice must equal a listed value: with choices 0 and 2, a 1 is refused although it lies
// between them. Other kinds include both bounds.
bool InRange(const EncoderOption& o, std::int64_t v) {
    if (o.kind == EncoderOption::Kind::Choice) {
        for (const auto& c : o.choices)
            if (c.second == v) return true;
        return false;
    }
    return v >= o.minimum && v <= o.maximum;
}

// The whole text must be one number: "128k" stops at the k, so p is not end and nothing is
// returned. Empty text, a leading space or plus sign, and overflow fail too.
std::optional<std::int64_t> ParseValue(const std::string& text) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace

CodecSettings& CodecSettings::Instance() {
    static CodecSettings settings;
    return settings;
}

std::string CodecSettings::FilePath() const { return UserConfigFile(kFileName); }

std::optional<std::int64_t> CodecSettings::Value(const std::string& encoderName,
                                                 const std::string& option) const {
    auto spec = FindOption(encoderName, option);
    if (!spec) return std::nullopt;
    ProfileFile file(FilePath());
    auto text = file.ReadText(encoderName, option);
    if (!text) return std::nullopt;
    auto v = ParseValue(*text);
    if (!v || !InRange(*spec, *v)) return std::nullopt;
    return v;
}

bool CodecSettings::SetValue(const std::string& encoderName, const std::string& option,
                             std::int64_t value) {
    auto spec = FindOption(encoderName, option);
    if (!spec || !InRange(*spec, value)) return false;
    // Comes after the checks, so a refused value creates no folder.
    if (!EnsureUserConfigFolder(kFileName)) return false;
    ProfileFile file(FilePath());
    return file.WriteText(encoderName, option, std::to_string(value));
}

void CodecSettings::ApplyTo(AVCodecContext& /*context*/, const std::string& encoderName,
                            AVDictionary** options) const {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!encoder) return;
    const auto specs = UserOptions(*encoder);
    if (specs.empty()) return;
    ProfileFile file(FilePath());
    for (const EncoderOption& o : specs) {
        auto text = file.ReadText(encoderName, o.name);
        if (!text) continue;
        auto v = ParseValue(*text);
        // A bad entry is skipped alone; the remaining options still apply.
        if (!v || !InRange(o, *v)) continue;
        // Allocates the dictionary if *options is null; the caller must free it, as Build does
        // after avcodec_open2.
        av_dict_set_int(options, o.name.c_str(), *v, 0);
    }
}

}  // namespace tw::codec

#pragma once
// The user's settings of the codec drivers, kept in $XDG_CONFIG_HOME/tapewise/codecs.ini:
// one section per encoder (its libavcodec name), one key per option (EncoderOptions.h), the
// value a decimal number. Values outside an option's range and unknown keys are ignored.
// The file is read anew at every stream open, so a change applies to the next stream.
// Any thread.

#include <cstdint>
#include <optional>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVDictionary;
}

namespace tw::codec {

class CodecSettings {
public:
    static CodecSettings& Instance();

    std::string FilePath() const;

    // The stored value of an option, when there is a valid one.
    std::optional<std::int64_t> Value(const std::string& encoderName,
                                      const std::string& option) const;

    // Stores a value (creating the folder and the file). False when it cannot be written or
    // the encoder has no such option or the value is out of range.
    bool SetValue(const std::string& encoderName, const std::string& option, std::int64_t value);

    // Puts the stored options of this encoder into `options` for avcodec_open2. Every offered
    // option is an AVOption, so the context itself is left as it is; a stored value of an
    // option no longer offered (such as an old "vbr_quality") is ignored.
    void ApplyTo(AVCodecContext& context, const std::string& encoderName,
                 AVDictionary** options) const;

private:
    CodecSettings() = default;
};

}  // namespace tw::codec

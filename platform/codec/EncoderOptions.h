#pragma once
// The options of an encoder that a user may want to set (from its AVOptions), for the driver
// settings dialog and for applying the stored values at every stream open.
// Options the codec manager sets itself (the ADPCM block size) are left out. LAME gets one
// more, "vbr_quality", which switches it to variable bit rate at a quality level.
// Any thread.

#include <cstdint>
#include <string>
#include <vector>

struct AVCodec;

namespace tw::codec {

struct EncoderOption {
    enum class Kind { Bool, Int, Choice };
    std::string name;         // key in codecs.ini and AVOption name
    std::string description;  // the label shown to the user
    Kind kind = Kind::Int;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::int64_t defaultValue = 0;
    std::vector<std::pair<std::string, std::int64_t>> choices;  // Kind::Choice
};

inline constexpr const char* kVbrQualityOption = "vbr_quality";

std::vector<EncoderOption> UserOptions(const AVCodec& encoder);

}  // namespace tw::codec

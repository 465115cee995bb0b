#pragma once
// The options of an encoder that a user may want to set (from its AVOptions), for the driver
// settings dialog and for applying the stored values at every stream open.
// Options the codec manager sets itself or that would make the output differ from its format
// record (the ADPCM block size, G.726's bits per code, LAME's variable rates) are left out:
// every format is written at the constant rate its record states.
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

std::vector<EncoderOption> UserOptions(const AVCodec& encoder);

}  // namespace tw::codec

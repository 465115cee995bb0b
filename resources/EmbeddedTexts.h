#pragma once
// The text resources as compiled into the program from resources/text/ (the source is
// generated at build time by EmbedTexts.cmake). Internal to the resources library: callers use
// LoadTextResource().

#include <cstddef>

namespace tw::embedded {

struct Text {
    unsigned id;
    const char* bytes;      // byteCount bytes, lines ended by CR LF, followed by a zero byte
    std::size_t byteCount;  // without the zero byte
};

extern const Text kTexts[];
extern const std::size_t kTextCount;

}  // namespace tw::embedded

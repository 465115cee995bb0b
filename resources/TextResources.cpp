/*
 * Scans the embedded texts in table order and copies the first match by its byte count, not up to
 * a terminator.
 */
#include "resources/TextResources.h"

#include "resources/EmbeddedTexts.h"

namespace tw {

std::string LoadTextResource(unsigned id) {
    for (std::size_t i = 0; i < embedded::kTextCount; ++i) {
        const embedded::Text& text = embedded::kTexts[i];
        if (text.id == id) return std::string(text.bytes, text.byteCount);
    }
    return {};
}

}  // namespace tw

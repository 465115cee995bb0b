/*
 * Turns the text form of a test input into a TestInputSpec and words a spec as a readable name.
 * Parse cuts a speed option off the end first, then matches what remains against the known
 * sources; anything that does not fit gives std::nullopt.
 */
#include "platform/wavein/TestInputSpec.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tw::wavein {
namespace {

bool ParseNumber(const std::string& text, double low, double high, double* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "440Hz" fails at the 'H'. The finiteness test is needed
    // for "nan", which would pass both range comparisons.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    *value = v;
    return true;
}

}  // namespace

std::optional<TestInputSpec> TestInputSpec::Parse(const std::string& text) {
    TestInputSpec spec;
    std::string source = text;
    // The speed is the last option; a file path may itself contain commas.
    const auto comma = source.rfind(",speed=");
    if (comma != std::string::npos) {
        // Skips the 7 characters of ",speed=": "file:/a,b.wav,speed=10" splits into the speed "10"
        // and the source "file:/a,b.wav".
        const std::string speed = source.substr(comma + 7);
        source.erase(comma);
        if (speed == "max") {
            spec.asFastAsQueued = true;
        } else {
            double value = 0;
            // Only whole numbers count: "2.5" is refused, while "1e3" is taken as 1000. The range
            // also keeps the cast below exact.
            if (!ParseNumber(speed, 1, 100000, &value) || value != std::floor(value)) {
                return std::nullopt;
            }
            spec.speed = static_cast<std::uint32_t>(value);
        }
    }
    if (source == "tone") {
        spec.kind = Kind::Tone;
    } else if (source.rfind("tone:", 0) == 0) {
        spec.kind = Kind::Tone;
        // A bare "tone:" fails here, since ParseNumber refuses empty text.
        if (!ParseNumber(source.substr(5), 1, 100000, &spec.frequencyHz)) return std::nullopt;
    } else if (source == "counter") {
        spec.kind = Kind::Counter;
    } else if (source.rfind("file:", 0) == 0 && source.size() > 5) {
        spec.kind = Kind::File;
        spec.path = source.substr(5);
    } else {
        return std::nullopt;
    }
    return spec;
}

std::string TestInputSpec::Describe() const {
    std::string text;
    switch (kind) {
        case Kind::Tone: {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "tone %g Hz", frequencyHz);
            text = buffer;
            break;
        }
        case Kind::Counter:
            text = "counter";
            break;
        case Kind::File:
            text = "file " + path;
            break;
    }
    if (asFastAsQueued) {
        text += ", as fast as queued";
    } else if (speed != 1) {
        text += ", " + std::to_string(speed) + "x";
    }
    return text;
}

}  // namespace tw::wavein

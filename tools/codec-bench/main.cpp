// Prints, for each format tag of the codec manager, the encoder's cost in CPU seconds per
// second of audio in fast and in quality mode, converting a test signal from the capture
// format the manager suggests.
//   codec-bench [seconds-of-audio]   (default 20)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/codec/CodecManager.h"
#include "platform/codec/CodecResult.h"
#include "platform/codec/CodecStream.h"

namespace {

// Counts the CPU time of all threads of the process and no time spent waiting; the callers use
// only differences between two readings.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The format of a tag the benchmark uses: the one closest to 44,100 Hz stereo with the
// highest bit rate up to 128 kbit/s.
tw::codec::FormatRecord Pick(const std::vector<tw::codec::FormatRecord>& formats) {
    // The list must not be empty; main skips tags without formats before it calls this.
    tw::codec::FormatRecord best = formats.front();
    long bestScore = -1;
    for (const auto& r : formats) {
        const auto f = r.Fields();
        long score = 0;
        score -= std::labs(static_cast<long>(f.sampleRate) - 44100) * 10;
        // Stereo outweighs a rate that is far off: 8,000 Hz costs 361,000 points, so stereo at
        // that rate still beats mono at 44,100 Hz.
        score += f.channels == 2 ? 1000000 : 0;
        score += f.bitsPerSample == 16 ? 500 : 0;
        // 16,000 bytes per second is 128 kbit/s and earns 160 points. Faster formats stay eligible
        // but get no bonus.
        if (f.avgBytesPerSec <= 16000) score += f.avgBytesPerSec / 100;
        if (bestScore < 0 || score > bestScore + 0) {
            if (bestScore == -1 || score > bestScore) {
                best = r;
                bestScore = score;
            }
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tw::codec;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    auto& manager = CodecManager::Instance();
    // Read after the manager was obtained, so creating it is not part of the listing time.
    const double listStart = CpuSeconds();
    const auto tags = manager.Tags();
    std::printf("listing %zu tags took %.3f CPU s\n\n", tags.size(), CpuSeconds() - listStart);
    std::printf("%-6s %-40s %-36s %10s %10s\n", "tag", "name", "format", "fast s/s", "quality s/s");
    for (const auto& tag : tags) {
        const auto formats = manager.Formats(tag.tag);
        if (formats.empty()) continue;
        const FormatRecord out = Pick(formats);
        FormatRecord capture;
        if (manager.Suggest(out.View(), capture) != kOk) continue;
        const auto cf = capture.Fields();
        // One second of capture audio, which is generated once and fed again for each second of
        // the run.
        const std::size_t bytes = static_cast<std::size_t>(cf.avgBytesPerSec);
        std::vector<std::uint8_t> input(bytes);
        const std::size_t frames = bytes / cf.blockAlign;
        for (std::size_t i = 0; i < frames; ++i) {
            // The sum stays within 0.55 of full scale, so the 16-bit samples fit (at most 18,021).
            // Both tones have a whole number of cycles per second, so the repeated block joins
            // without a jump.
            const double v = 0.5 * std::sin(2 * M_PI * 1000.0 * i / cf.sampleRate) +
                             0.05 * std::sin(2 * M_PI * 3777.0 * i / cf.sampleRate);
            for (unsigned c = 0; c < cf.channels; ++c) {
                if (cf.bitsPerSample == 16) {
                    const auto s = static_cast<std::int16_t>(v * 32767);
                    // Low byte first: v = 0.5 gives 16,383, or 0x3FFF, stored as FF 3F.
                    input[i * cf.blockAlign + c * 2] = static_cast<std::uint8_t>(s);
                    input[i * cf.blockAlign + c * 2 + 1] = static_cast<std::uint8_t>(s >> 8);
                } else {
                    // 8-bit PCM is unsigned with silence at 128; the signal moves between 58 and
                    // 197.
                    input[i * cf.blockAlign + c] = static_cast<std::uint8_t>(128 + v * 127);
                }
            }
        }
        // A mode whose stream does not open keeps -1 and is printed that way.
        double cost[2] = {-1, -1};
        for (int m = 0; m < 2; ++m) {
            std::unique_ptr<CodecStream> stream;
            if (CodecStream::Open(stream, capture.View(), out.View(),
                                  m == 0 ? StreamMode::Fast : StreamMode::Quality) != kOk)
                continue;
            // Room for one new second behind a remainder of up to one second. The output is
            // overwritten by each call, as only the time matters.
            std::vector<std::uint8_t> staging(2 * bytes), output(stream->MaxOutputBytes(2 * bytes));
            std::size_t staged = 0;
            const double start = CpuSeconds();
            // One pass more than there are seconds: with 20, passes 0 to 19 add input and pass 20
            // adds none but sends the end flag, so the cost of finishing is counted.
            for (int s = 0; s <= seconds; ++s) {
                const bool final = s == seconds;
                if (!final) {
                    std::copy(input.begin(), input.end(), staging.begin() + staged);
                    staged += bytes;
                }
                std::size_t used = 0, produced = 0;
                stream->Convert(staging.data(), staged, output.data(), output.size(),
                                kConvertBlockAlign | (final ? kConvertEnd : 0), used, produced);
                // Moves the input Convert did not use to the front, so that the next second is
                // appended right behind it.
                std::copy(staging.begin() + used, staging.begin() + staged, staging.begin());
                staged -= used;
            }
            cost[m] = (CpuSeconds() - start) / seconds;
        }
        std::string description;
        manager.Describe(out.View(), description);
        std::printf("0x%04X %-40.40s %-36.36s %10.4f %10.4f\n", tag.tag, tag.name.c_str(),
                    description.c_str(), cost[0], cost[1]);
    }
    return 0;
}

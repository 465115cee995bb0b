/*
 * Produces PCM test tones, runs them through a CodecStream, stores encoded bytes as a WAV file and
 * measures what the ffmpeg tools read back. The usual path is MakeTone, ConvertInPieces, WriteWav,
 * then Probe for the stream's properties or DecodeMono for samples that DominantFrequency and
 * SineSnrDb can judge. The tools run through the shell and are judged by the text or bytes they
 * print. Nothing is kept between calls, so the helpers can be combined freely.
 */
#include "tests/platform/codec/CodecTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/codec/CodecResult.h"
#include "tests/RequireTools.h"

namespace tw::codec::test {
namespace {

// The command's exit status is dropped, so a pipe that cannot be opened and a command that prints
// nothing both give an empty string. Appending by length keeps zero bytes, which DecodeMono needs
// for raw samples.
std::string RunCapture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

void Put32(std::ofstream& out, std::uint32_t v) {
    // RIFF numbers are little-endian: 44100 (0xAC44) is written as 44 AC 00 00 on any host.
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

}  // namespace

// Without the tools this returns false, so that a caller can skip its check; the failure added
// below does not change the return value.
bool HaveFfmpeg() {
    const bool have = std::system("ffprobe -version >/dev/null 2>&1") == 0 &&
                      std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    // A check that would be left out for want of the tools is a failure where they must be.
    if (!have && ::tw::test::ToolsRequired())
        ADD_FAILURE() << "ffmpeg and ffprobe are missing (TAPEWISE_REQUIRE_TOOLS=1)";
    return have;
}

std::vector<std::uint8_t> MakeTone(const FormatRecord& capture, double seconds, double frequencyHz,
                                   double amplitude) {
    const FormatFields f = capture.Fields();
    // The cast drops a partial frame at the end. 4.0 seconds at 8000 Hz give 32000 frames, or
    // 64000 bytes for 16-bit mono.
    const auto frames = static_cast<std::size_t>(seconds * f.sampleRate);
    std::vector<std::uint8_t> out(frames * f.blockAlign);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * frequencyHz * double(i) / f.sampleRate);
        // Each channel gets the same value, so mixing the file down to mono later keeps the tone.
        for (unsigned c = 0; c < f.channels; ++c) {
            std::uint8_t* p = out.data() + i * f.blockAlign;
            // 16-bit PCM is signed and little-endian, while 8-bit PCM is unsigned around 128. A
            // value of 0.5 becomes 16384 in the first case and 192 in the second.
            if (f.bitsPerSample == 16) {
                const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
                p[c * 2] = static_cast<std::uint8_t>(s & 0xFF);
                p[c * 2 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
            } else {
                p[c] = static_cast<std::uint8_t>(std::lround(128 + v * 127));
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> ConvertInPieces(CodecStream& stream,
                                          const std::vector<std::uint8_t>& input,
                                          std::size_t pieceBytes) {
    std::vector<std::uint8_t> result;
    // Room for a full piece on top of the remainder of less than one block that the previous round
    // may leave. Pieces of 8000 bytes with 2-byte blocks give 8020.
    const std::size_t capacity = pieceBytes + 2 * stream.SourceBlockBytes() + 16;
    std::vector<std::uint8_t> staging(capacity);
    std::vector<std::uint8_t> output(stream.MaxOutputBytes(capacity));
    std::size_t staged = 0;
    std::size_t offset = 0;
    // The end flag goes out in a round of its own that adds no input and only flushes the
    // remainder. 20000 bytes in pieces of 8000 are taken as 8000, 8000, 4000 and then 0; empty
    // input goes straight to the final round.
    for (;;) {
        const bool final = offset >= input.size();
        const std::size_t take = final ? 0 : std::min(pieceBytes, input.size() - offset);
        std::memcpy(staging.data() + staged, input.data() + offset, take);
        staged += take;
        offset += take;
        std::size_t used = 0, produced = 0;
        const int r =
            stream.Convert(staging.data(), staged, output.data(), output.size(),
                           kConvertBlockAlign | (final ? kConvertEnd : 0), used, produced);
        EXPECT_EQ(r, kOk);
        // The ASSERT macros need a void function, so the loop is left by hand with what was
        // converted so far.
        if (r != kOk) return result;
        EXPECT_LE(produced, output.size());
        result.insert(result.end(), output.begin(), output.begin() + produced);
        EXPECT_LE(used, staged);
        // The unused tail moves to the front, where the next piece is appended to it. Source and
        // target can overlap, which rules out memcpy.
        std::memmove(staging.data(), staging.data() + used, staged - used);
        staged -= used;
        if (final) {
            EXPECT_EQ(staged, 0u) << "the end flag leaves nothing behind";
            break;
        }
        // With 4-byte blocks 0 to 3 bytes may remain. The lower bound of 1 turns a block size of 0
        // into the demand that nothing remains.
        EXPECT_LT(staged, std::max<std::size_t>(stream.SourceBlockBytes(), 1) + 0)
            << "only less than a block may stay staged";
    }
    return result;
}

void WriteWav(const std::string& path, const FormatRecord& format,
              const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto fmtBytes = static_cast<std::uint32_t>(format.byteCount);
    const auto dataBytes = static_cast<std::uint32_t>(data.size());
    out.write("RIFF", 4);
    // The RIFF size counts everything after itself: the WAVE mark, both chunk headers, both bodies
    // and their pad bytes. A 20-byte format with 8000 data bytes gives 4 + 8 + 20 + 8 + 8000 =
    // 8040.
    Put32(out, 4 + 8 + fmtBytes + (fmtBytes & 1) + 8 + dataBytes + (dataBytes & 1));
    out.write("WAVEfmt ", 8);
    Put32(out, fmtBytes);
    out.write(reinterpret_cast<const char*>(format.bytes.data()), fmtBytes);
    // Chunks start at even offsets. The pad byte counts in the RIFF size but not in the chunk's
    // own size.
    if (fmtBytes & 1) out.put('\0');
    out.write("data", 4);
    Put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(data.data()), dataBytes);
    if (dataBytes & 1) out.put('\0');
    ASSERT_TRUE(out.good()) << path;
}

ProbeResult Probe(const std::string& path) {
    ProbeResult r;
    const std::string text = RunCapture(
        "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
        "-of default=noprint_wrappers=1 " +
        Quote(path) + " 2>/dev/null");
    // Cuts out the text between "key=" and the line end; a missing key gives an empty string. In
    // "channels=2" the newline is at 10, so the length is 10 - 0 - 8 - 1 = 1. Without a newline
    // substr stops at the end of the text.
    auto value = [&](const std::string& key) -> std::string {
        const auto pos = text.find(key + "=");
        if (pos == std::string::npos) return {};
        const auto end = text.find('\n', pos);
        return text.substr(pos + key.size() + 1, end - pos - key.size() - 1);
    };
    r.codecName = value("codec_name");
    const std::string rate = value("sample_rate");
    const std::string channels = value("channels");
    // All three values must be there; otherwise the numbers keep their zero defaults.
    r.ok = !r.codecName.empty() && !rate.empty() && !channels.empty();
    if (r.ok) {
        r.sampleRate = std::atoi(rate.c_str());
        r.channels = std::atoi(channels.c_str());
    }
    return r;
}

bool DecodeMono(const std::string& path, int sampleRate, std::vector<std::int16_t>& samples) {
    const std::string raw =
        RunCapture("ffmpeg -v error -i " + Quote(path) + " -f s16le -ac 1 -ar " +
                   std::to_string(sampleRate) + " - 2>/dev/null");
    // Replaces the caller's samples; an odd last byte is dropped.
    samples.resize(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return !samples.empty();
}

namespace {
// The result is not scaled by the count, so it only serves to compare frequencies over the same
// range. The range must lie inside the samples.
double Power(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count,
             int sampleRate, double f) {
    // Goertzel.
    const double w = 2 * M_PI * f / sampleRate;
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude at f, in which the tone's phase plays no part.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}
}  // namespace

double DominantFrequency(const std::vector<std::int16_t>& samples, std::size_t from,
                         std::size_t count, int sampleRate) {
    // Starting below zero lets the first candidate win even in silence, which therefore reports 50
    // Hz. Equal powers keep the lower frequency. At 8000 Hz the candidates run from 50 to 3990.
    double best = 0, bestPower = -1;
    for (double f = 50; f < sampleRate / 2.0; f += 10) {
        const double p = Power(samples, from, count, sampleRate, f);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

// Amplitude and phase are fitted, so codec delay or a change of level does not count as noise. The
// range must not be empty, and the frequency must lie strictly between 0 and half the sample rate,
// or the determinant vanishes.
double SineSnrDb(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count,
                 int sampleRate, double frequencyHz) {
    // Least-squares fit of a sin + b cos + c, then the residual.
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, mean = 0;
    for (std::size_t i = from; i < from + count; ++i) mean += samples[i];
    mean /= double(count);
    for (std::size_t i = from; i < from + count; ++i) {
        const double w = 2 * M_PI * frequencyHz * double(i) / sampleRate;
        const double s = std::sin(w), c = std::cos(w), y = samples[i] - mean;
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    // Solves the two normal equations a*ss + b*sc = ys and a*sc + b*cc = yc by determinants.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        // The angle must use the same absolute index as in the fitting loop, or the fitted phase
        // would not apply.
        const double w = 2 * M_PI * frequencyHz * double(i) / sampleRate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        const double e = samples[i] - mean - fit;
        signal += fit * fit;
        noise += e * e;
    }
    // The floor avoids dividing by zero on a perfect fit. A signal energy 1000 times the noise
    // gives 30 dB.
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

}  // namespace tw::codec::test

#pragma once
// Helpers for the codec tests: a test tone in any PCM capture format, a conversion that feeds
// a stream the way the conversion thread does, a minimal RIFF file behind our fmt chunk, and
// reading files back with ffprobe and ffmpeg.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec/CodecStream.h"
#include "platform/codec/FormatRecord.h"

namespace tw::codec::test {

// `seconds` of a sine tone of `frequencyHz` at `amplitude` (of full scale) in `capture`.
std::vector<std::uint8_t> MakeTone(const FormatRecord& capture, double seconds, double frequencyHz,
                                   double amplitude = 0.5);

// Converts `input` in pieces of `pieceBytes` (the last one shorter) through a staging
// buffer, then with the end flag. Fails the test on a stream error.
std::vector<std::uint8_t> ConvertInPieces(CodecStream& stream,
                                          const std::vector<std::uint8_t>& input,
                                          std::size_t pieceBytes);

// RIFF/WAVE with our fmt chunk and a data chunk.
void WriteWav(const std::string& path, const FormatRecord& format,
              const std::vector<std::uint8_t>& data);

struct ProbeResult {
    bool ok = false;
    std::string codecName;
    int sampleRate = 0;
    int channels = 0;
};
ProbeResult Probe(const std::string& path);

// The file decoded by ffmpeg to mono 16-bit samples at `sampleRate`.
bool DecodeMono(const std::string& path, int sampleRate, std::vector<std::int16_t>& samples);

// The frequency with the most energy (10 Hz steps) in samples[from, from + count).
double DominantFrequency(const std::vector<std::int16_t>& samples, std::size_t from,
                         std::size_t count, int sampleRate);

// Signal-to-noise ratio in dB of the best-fitting sine of `frequencyHz` over the range.
double SineSnrDb(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count,
                 int sampleRate, double frequencyHz);

bool HaveFfmpeg();

}  // namespace tw::codec::test

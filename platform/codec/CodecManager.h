#pragma once
// The codec manager: drivers, format tags, formats, their descriptions, the capture format
// suggested for an output format, and the reverse lookup from a record to its driver.
//
// Each format tag is offered by exactly one driver, which is one encoder of libavcodec:
//   PCM (1), IMA ADPCM (0x11), Microsoft ADPCM (2), GSM 6.10 (0x31), CCITT A-Law (6),
//   CCITT u-Law (7), MPEG Layer-3 (0x55), MPEG Layer-2 (0x50), then every further encoder of
//   the installed libavcodec that has a WAV format tag, is not experimental and has a decoder.
// The bytes of every format are those libavformat's WAV writer puts into the fmt chunk for
// the opened encoder, so what the program stores and writes is what a standard writer writes.
//
// Threads: one process-wide instance; every operation may be called from any thread (the
// user-interface thread lists and describes formats while the conversion thread opens its
// stream). Format lists are built on first use of a tag and kept.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/codec/CodecDriver.h"
#include "platform/codec/FormatRecord.h"

struct AVCodec;

namespace tw::codec {

struct EncoderSetup;

class CodecManager {
public:
    static CodecManager& Instance();

    CodecManager(const CodecManager&) = delete;
    CodecManager& operator=(const CodecManager&) = delete;

    // Number of drivers (at least the PCM driver).
    int DriverCount() const;

    // All format tags, in the order above. formatCount is filled in.
    std::vector<FormatTagDetails> Tags();

    // 0 and the details of `tag`, or kErrNotPossible when no driver offers it.
    int TagDetails(std::uint16_t tag, FormatTagDetails& details);

    // The formats of a tag (empty for an unknown tag), in a stable order.
    std::vector<FormatRecord> Formats(std::uint16_t tag);

    // One line such as "128 kBit/s, 44,100 Hz, Stereo" or "44,100 Hz, 16 Bit, Stereo".
    // 0, kErrInvalidParam for a record that is not a usable format, kErrNotPossible for a
    // format no driver knows.
    int Describe(std::span<const std::uint8_t> record, std::string& description);

    // The capture (PCM) format for an output format: the output itself for PCM, otherwise
    // 16-bit PCM at the output's rate and channel count. 0, kErrInvalidParam, kErrNotPossible.
    int Suggest(std::span<const std::uint8_t> output, FormatRecord& capture);

    // Whether a record from anywhere (settings, named formats, another program's WAV file)
    // can be recorded. It is matched on what defines its format: the tag, rate and channels,
    // and the codec's own defining fields (the block size of the ADPCMs, the bit rate of the
    // MPEG layers and G.726, the bits of PCM); the derived fields (nAvgBytesPerSec, samples
    // per block, coefficient tables) are the encoder's. 0 and `canonical`, the record as this
    // program writes it; otherwise an error code and `problem`, one sentence naming the
    // format and why it cannot be recorded.
    int Check(std::span<const std::uint8_t> record, FormatRecord& canonical, std::string& problem);

    // The driver that produces this record, matched as Check matches it. 0, kErrInvalidParam or
    // kErrNotPossible.
    int FindDriver(std::span<const std::uint8_t> record, int& driverId);

    // 0 and the details, or kErrInvalidHandle for an unknown driver id.
    int GetDriverDetails(int driverId, DriverDetails& details);

    // The format tag a driver offers (0 for an unknown id).
    std::uint16_t DriverTag(int driverId) const;

    // The encoder behind a driver (nullptr for an unknown id). Used by the settings dialog.
    const AVCodec* DriverEncoder(int driverId) const;

    // Internal to platform/codec: the encoder set-up of a record.
    int FindSetup(std::span<const std::uint8_t> record, EncoderSetup& setup, int& driverId);

private:
    struct Driver;
    struct Entry;

    CodecManager();
    ~CodecManager();
    Driver* DriverForTag(std::uint16_t tag);
    const std::vector<Entry>& FormatsLocked(Driver& driver);
    std::size_t CountLocked(Driver& driver);
    int MatchLocked(Driver& driver, const FormatFields& fields, EncoderSetup& setup,
                    std::string& why);
    std::optional<FormatRecord> RecordLocked(const EncoderSetup& setup);
    std::optional<FormatRecord> ListedRecordLocked(const EncoderSetup& setup);
    std::string NameFormat(const FormatFields& fields);

    mutable std::mutex mutex_;
    std::vector<Driver> drivers_;  // driver id = index + 1; fixed after construction
    // The fmt chunk of every encoder set-up opened so far (nothing: the encoder refused it).
    std::map<std::tuple<const void*, int, int, std::int64_t, int>, std::optional<FormatRecord>>
        fmtChunks_;
};

}  // namespace tw::codec

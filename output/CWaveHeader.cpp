/*
 * Builds the RIFF/WAVE header and the closing INFO list as byte strings in memory and stores them
 * in an open output file. Write drives the rest: it checks its arguments, appends the list when
 * one is wanted and the audio length still fits the header, then computes the sizes and overwrites
 * the start of the file. The header comes last because its RIFF size may count the list only once
 * the list is in the file. The size arithmetic touches no file and works from lengths alone.
 */
#include "output/CWaveHeader.h"

#include <cerrno>
#include <cstring>

#include "output/FileNameMarkers.h"
#include "platform/files/File.h"
#include "resources/StringTable.h"

namespace tw {
namespace {

void PutTag(std::string& out, const char* tag) { out.append(tag, 4); }

// Shifts put the low byte first whatever the byte order of the machine, as RIFF requires: 258
// becomes 02 01 00 00.
void PutU32(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff),
                           static_cast<char>((value >> 24) & 0xff)};
    out.append(bytes, 4);
}

std::uint32_t Saturate(std::uint64_t value) {
    return value > CWaveHeader::kSaturated ? CWaveHeader::kSaturated
                                           : static_cast<std::uint32_t>(value);
}

// Drops the count of bytes written, so callers have only the error code; after a failed list
// append, Write cuts back to a length it already knows.
int WriteAll(files::File& file, const std::string& bytes) {
    std::size_t written = 0;
    return file.Write(bytes.data(), bytes.size(), written);
}

}  // namespace

std::uint32_t CWaveHeader::PadBytes(std::uint64_t dataByteCount) {
    return static_cast<std::uint32_t>(dataByteCount & 1u);
}

std::uint32_t CWaveHeader::HeaderSize(const WAVEFORMATEX& format) {
    return 40u + static_cast<std::uint32_t>(kWaveFormatExSize) + format.cbSize;
}

// Worked example with cbSize 0, so f is 18 and the header takes 58 bytes: a file of 1059 bytes
// gives riff 1051 and data 1001. A list of 54 bytes then adds one pad byte and its 8-byte chunk
// head, making riffSize 1114 while dataSize stays 1001.
CWaveHeader::Sizes CWaveHeader::ComputeSizes(const WAVEFORMATEX& format,
                                             std::uint64_t fileByteCount, bool withInfoList,
                                             std::uint32_t listSize) {
    const std::uint64_t f = kWaveFormatExSize + format.cbSize;
    // A file holding only the header (or less) is described as exactly the header.
    const std::uint64_t riff = fileByteCount > f + 32 ? fileByteCount - 8 : f + 32;
    const std::uint64_t data = riff - f - 32;
    Sizes sizes;
    sizes.dataSize = Saturate(data);
    if (format.nAvgBytesPerSec != 0) {
        // Computed in floating point and cut to whole samples: 1001 bytes at 176400 bytes and
        // 44100 samples per second give 250.25, stored as 250. The comparison comes before the
        // cast because converting a double too large for the target type is undefined.
        const double samples = static_cast<double>(data) / format.nAvgBytesPerSec *
                               static_cast<double>(format.nSamplesPerSec);
        sizes.sampleCount =
            samples >= 4294967295.0 ? kSaturated : static_cast<std::uint32_t>(samples);
    }
    sizes.riffSize = Saturate(withInfoList ? riff + PadBytes(data) + listSize + 8 : riff);
    return sizes;
}

std::string CWaveHeader::BuildInfoList(const std::string& creationDate,
                                       const std::string& software) {
    const auto icrdLength = static_cast<std::uint32_t>(creationDate.size() + 1);
    const auto isftLength = static_cast<std::uint32_t>(software.size() + 1);
    std::string list;
    PutTag(list, "LIST");
    // The 20 is the "INFO" tag (4) plus two 8-byte heads for ICRD and ISFT; the head of LIST
    // itself is not counted.
    PutU32(list, icrdLength + isftLength + 20);
    PutTag(list, "INFO");
    PutTag(list, "ICRD");
    PutU32(list, icrdLength);
    list.append(creationDate.c_str(), icrdLength);  // with its terminating zero
    PutTag(list, "ISFT");
    PutU32(list, isftLength);
    list.append(software.c_str(), isftLength);
    return list;
}

bool CWaveHeader::Write(files::File* file, std::uint64_t fileByteCount,
                        const WAVEFORMATEX_EXT* format, bool withInfo) {
    // Stored ahead of the checks, so FileSize() gives this call's size even when the call is
    // refused.
    fileSize_ = fileByteCount;
    format_ = format;
    lastError_ = 0;
    // The cbSize bound matters for memory as well: further down, f bytes are copied straight out
    // of the record, and f grows with cbSize.
    if (format == nullptr || format->format.nAvgBytesPerSec == 0 ||
        format->format.cbSize > kWaveFormatExtraMax) {
        lastError_ = EINVAL;
        return false;
    }
    if (file == nullptr || !file->IsOpen()) {
        lastError_ = EBADF;
        return false;
    }
    const WAVEFORMATEX& wf = format->format;
    const std::uint32_t f = static_cast<std::uint32_t>(kWaveFormatExSize) + wf.cbSize;

    std::uint32_t listSize = 0;
    bool listWritten = false;
    const bool dataFitsHeader =
        fileByteCount <= static_cast<std::uint64_t>(kSaturated) + HeaderSize(wf);
    if (withInfo && dataFitsHeader) {
        const std::string list =
            BuildInfoList(FormatNow("%Y.%m.%d %H:%M:%S"), LoadString(1) + " " + LoadString(2));
        listSize = static_cast<std::uint32_t>(list.size()) - 8;
        // Chunks start on even offsets: behind audio of odd length comes one pad byte, which
        // counts in the RIFF size but not in the data size.
        const std::uint64_t headerBytes = HeaderSize(wf);
        const std::uint64_t dataBytes =
            fileByteCount > headerBytes ? fileByteCount - headerBytes : 0;
        const std::string padded = std::string(PadBytes(dataBytes), '\0') + list;
        int error = file->SeekToEnd();
        if (error == 0) error = WriteAll(*file, padded);
        if (error != 0) {
            lastError_ = error;
            // Whatever part of the list reached the file would be read as audio: cut it off,
            // then describe the audio alone.
            file->Truncate(fileByteCount);
        } else {
            listWritten = true;
        }
    }

    // Passes listWritten, not withInfo, so a list that was skipped or cut off again does not count
    // in riffSize.
    const Sizes sizes = ComputeSizes(wf, fileByteCount, listWritten, listSize);
    std::string head;
    head.reserve(HeaderSize(wf));
    PutTag(head, "RIFF");
    PutU32(head, sizes.riffSize);
    PutTag(head, "WAVE");
    PutTag(head, "fmt ");
    PutU32(head, f);
    head.append(reinterpret_cast<const char*>(format), f);
    PutTag(head, "fact");
    PutU32(head, 4);
    PutU32(head, sizes.sampleCount);
    PutTag(head, "data");
    PutU32(head, sizes.dataSize);

    int error = file->SeekTo(0);
    if (error == 0) error = WriteAll(*file, head);
    // An error from the list append came first and is kept, so the call returns false even when
    // the header itself was written.
    if (error != 0 && lastError_ == 0) lastError_ = error;
    return lastError_ == 0;
}

}  // namespace tw

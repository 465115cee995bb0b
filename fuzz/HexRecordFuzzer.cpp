// The hexadecimal record form on arbitrary settings values. Every input is decoded into the
// 218-byte output format record, and also into a record of the size its length implies (so
// that valid-looking texts of every size are tried). Checks that a refusal leaves the buffer
// untouched, that a decode never writes past the record, and that a successful decode
// encodes back to the same text apart from the letter case.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/profile/HexRecord.h"

namespace {

constexpr std::size_t kRecordBytes = 218;
constexpr std::uint8_t kFill = 0xA5;
constexpr std::size_t kGuardBytes = 16;

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void Check(std::string_view text, std::size_t byteCount) {
    // The record followed by guard bytes that no decode may touch.
    std::vector<std::uint8_t> buffer(byteCount + kGuardBytes, kFill);
    const bool decoded = tw::DecodeHexRecord(text, buffer.data(), byteCount);
    for (std::size_t i = byteCount; i < buffer.size(); ++i) FUZZ_FAIL_IF(buffer[i] != kFill);
    if (!decoded) {
        for (std::size_t i = 0; i < byteCount; ++i) FUZZ_FAIL_IF(buffer[i] != kFill);
        return;
    }
    FUZZ_FAIL_IF(text.size() != 2 * byteCount + 2);
    const std::string encoded = tw::EncodeHexRecord(buffer.data(), byteCount);
    FUZZ_FAIL_IF(encoded != UpperCase(text));
    // What was encoded decodes again to the same bytes.
    std::vector<std::uint8_t> again(byteCount + 1, 0);
    FUZZ_FAIL_IF(!tw::DecodeHexRecord(encoded, again.data(), byteCount));
    FUZZ_FAIL_IF(byteCount > 0 && std::memcmp(again.data(), buffer.data(), byteCount) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, kRecordBytes);
    if (size >= 2 && size % 2 == 0 && size / 2 - 1 != kRecordBytes && size / 2 - 1 <= 4096)
        Check(text, size / 2 - 1);
    return 0;
}

// The named-format file (formats.ini in the user's configuration folder) with arbitrary
// contents. The input is the file, optionally followed by two zero bytes and a name to look
// up. Checks that listing and looking up names never fails on any file: every listed name
// has a usable record of at most 218 bytes, a lookup never copies more than its record holds
// (the record is exactly as large as the size given), and a refused lookup changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/COutputFormat.h"
#include "formats/WaveFormat.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/PrivateConfigFolder.h"
#include "platform/codec/FormatRecord.h"
#include "platform/codec/NamedFormats.h"
#include "platform/codec/UserConfigPath.h"

namespace {

// A private configuration folder for the whole run, so the user's own file is never read.
const std::string& FormatsFile() {
    static const tw::fuzz::PrivateConfigFolder folder;
    static const std::string path = [] {
        if (!tw::codec::EnsureUserConfigFolder("formats.ini")) std::abort();
        return tw::codec::UserConfigFile("formats.ini");
    }();
    return path;
}

void CheckLookup(const tw::COutputFormat& service, const std::string& name) {
    const tw::codec::NamedFormats named;
    const auto bytes = named.ReadBytes(name);
    FUZZ_FAIL_IF(bytes && bytes->size() > tw::codec::kFormatRecordMax);

    // Sizes below the record's too: the copy must stay inside `size` bytes. The record is
    // allocated with exactly that many bytes behind it inside a larger block of guard bytes.
    for (const std::size_t size :
         {sizeof(tw::WAVEFORMATEX_EXT), std::size_t{18}, std::size_t{50}}) {
        std::vector<std::uint8_t> block(sizeof(tw::WAVEFORMATEX_EXT) + 8, 0x5A);
        auto* record = reinterpret_cast<tw::WAVEFORMATEX_EXT*>(block.data());
        const std::vector<std::uint8_t> before = block;
        const int r = service.ReadNamedFormat(name, *record, size);
        if (r != 0) {
            FUZZ_FAIL_IF(block != before);
            continue;
        }
        FUZZ_FAIL_IF(!bytes || bytes->size() > size);
        FUZZ_FAIL_IF(!tw::codec::ParseFormat(*bytes));
        FUZZ_FAIL_IF(std::memcmp(block.data(), bytes->data(), bytes->size()) != 0);
        for (std::size_t i = bytes->size(); i < block.size(); ++i) FUZZ_FAIL_IF(block[i] != 0x5A);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(std::string_view("\0\0", 2));
    const std::string_view file = input.substr(0, split);
    {
        std::ofstream out(FormatsFile(), std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out) std::abort();
    }

    const tw::COutputFormat service(
        nullptr, [](tw::ConvertErrorKind, unsigned, long, const std::string&) {});
    const tw::codec::NamedFormats named;
    const auto names = named.Names();
    FUZZ_FAIL_IF(names.size() > file.size() + 3);
    // Every name is read; the dearer checks (each reads the file again per name) only for
    // the first few, so that each input stays quick.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto bytes = named.ReadBytes(names[i]);
        FUZZ_FAIL_IF(!bytes || !tw::codec::ParseFormat(*bytes));
        if (i >= 6) continue;
        CheckLookup(service, names[i]);
        const auto record = tw::codec::ReadFormatRecord(*bytes);
        FUZZ_FAIL_IF(!record || named.NameOf(*record).empty());
    }
    for (const char* name : {"CD quality", "Phone quality", "", "Nobody"})
        CheckLookup(service, name);
    if (split != std::string_view::npos) CheckLookup(service, std::string(input.substr(split + 2)));
    return 0;
}

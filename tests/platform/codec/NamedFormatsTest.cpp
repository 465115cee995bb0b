// The named-format file as other programs or hand edits leave it: the listing must agree
// with what a lookup by name reads.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/codec/FormatRecord.h"
#include "platform/codec/NamedFormats.h"
#include "platform/profile/HexRecord.h"
#include "tests/support/TempDir.h"

namespace tw::codec {
namespace {

std::string Hex(const FormatRecord& record) {
    return EncodeHexRecord(record.bytes.data(), record.byteCount);
}

TEST(NamedFormats, BrokenSectionLineDoesNotEndTheSectionForTheListing) {
    test::TempDir dir;
    const std::string path = dir.File("formats.ini");
    const FormatRecord speech = MakePcmRecord(16000, 1, 16);
    {
        std::ofstream out(path, std::ios::binary);
        // "[Other" lacks its bracket: the reader takes it as a stray line inside
        // [WaveFormats], so both keys below belong to that section.
        out << "[WaveFormats]\nSpeech=" << Hex(speech) << "\n[Other\nPhone quality=00\n"
            << "Late=" << Hex(speech) << "\n";
    }
    const NamedFormats named(path);
    EXPECT_FALSE(named.ReadBytes("Phone quality")) << "the file's broken value hides the built-in";
    EXPECT_EQ(named.Names(),
              (std::vector<std::string>{"CD quality", "Radio quality", "Speech", "Late"}));
    for (const std::string& name : named.Names()) {
        const auto bytes = named.ReadBytes(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_TRUE(ParseFormat(*bytes)) << name;
    }
}

}  // namespace
}  // namespace tw::codec

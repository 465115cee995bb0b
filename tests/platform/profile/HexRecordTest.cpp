/*
 * Pins two text forms: binary records as hexadecimal digits with a closing checksum, and decimal
 * numbers read leniently. The encoder is checked against fixed text and the decoder against the
 * encoder; a decoder that refuses its input must leave the output buffer alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/profile/DecimalText.h"
#include "platform/profile/HexRecord.h"

using namespace tw;

TEST(HexRecord, FormIsUpperCaseDigitsInMemoryOrderThenTheByteSum) {
    const std::uint8_t bytes[] = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0xFE};
    // Sum 0x01+0x02+0x44+0xAC+0xFE = 0x1F1 -> F1.
    EXPECT_EQ(EncodeHexRecord(bytes, sizeof bytes),
              "01000200"
              "44ACFE"
              "F1");
    // With no bytes the sum is 0, so only the checksum pair remains.
    EXPECT_EQ(EncodeHexRecord(nullptr, 0), "00");
}

TEST(HexRecord, A218ByteRecordTakes438Characters) {
    std::uint8_t record[218];
    for (int i = 0; i < 218; ++i) record[i] = static_cast<std::uint8_t>(i * 7);
    const std::string text = EncodeHexRecord(record, sizeof record);
    // Two digits for each of 218 bytes make 436, and the checksum pair adds 2.
    ASSERT_EQ(text.size(), 438u);
    std::uint8_t back[218] = {};
    ASSERT_TRUE(DecodeHexRecord(text, back, sizeof back));
    EXPECT_EQ(0, std::memcmp(record, back, sizeof record));
    std::uint8_t untouched[218];
    std::memset(untouched, 0x5A, sizeof untouched);
    // 437 digits cannot form whole pairs.
    EXPECT_FALSE(DecodeHexRecord(text.substr(1), untouched, sizeof untouched));
    EXPECT_FALSE(DecodeHexRecord(text, untouched, 217)) << "size must match exactly";
    for (std::uint8_t b : untouched) ASSERT_EQ(b, 0x5A);
}

TEST(DecimalText, ReadsLikeTheCRunTime) {
    EXPECT_EQ(ReadDecimal(""), 0);
    EXPECT_EQ(ReadDecimal("   "), 0);
    EXPECT_EQ(ReadDecimal("-"), 0);
    EXPECT_EQ(ReadDecimal("\t\n 42x"), 42);
    // The digits must follow the sign directly, so a blank or a second sign gives 0.
    EXPECT_EQ(ReadDecimal("- 4"), 0);
    EXPECT_EQ(ReadDecimal("--4"), 0);
    EXPECT_EQ(ReadDecimal("00"), 0);
    EXPECT_EQ(ReadDecimal("1:00"), 1);
    // Too many digits for an int give the largest int and do not wrap.
    EXPECT_EQ(ReadDecimal(std::string(5000, '9')), 2147483647);
}

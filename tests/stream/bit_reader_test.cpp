// Exp-Golomb codes, fixed-length fields and emulation prevention.
#include <gtest/gtest.h>

#include "avc_stream_builder.h"
#include "stream/avc_bit_reader.h"

namespace avctest {
namespace {

// The rows cover a 3 at the very end of the input, a 3 after a single zero, which stays, and a
// second 3 straight after a dropped one, which also stays because the zero count has restarted.
TEST(ExtractRbsp, DropsOnlyTheThreeOfZeroZeroThree) {
  struct Case {
    Bytes escaped;
    Bytes rbsp;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
      {{0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {{0x00, 0x00, 0x03}, {0x00, 0x00}},
      {{0x00, 0x03, 0x00, 0x03}, {0x00, 0x03, 0x00, 0x03}},
      {{0x01, 0x00, 0x00, 0x03, 0x03, 0x00}, {0x01, 0x00, 0x00, 0x03, 0x00}},
  };
  for (const Case& c : cases) {
    // Room for the whole input, since dropping bytes can only shorten it; the returned length then
    // cuts the vector to what was written.
    Bytes out(c.escaped.size());
    out.resize(ExtractRbsp(c.escaped.data(), c.escaped.size(), out.data()));
    EXPECT_EQ(out, c.rbsp);
  }
}

TEST(AvcBitReader, ReadsWhatTheWriterWrote) {
  // 0xFFFFFFFE has the longest prefix used here: its code is 0xFFFFFFFF, so 31 zeros come before
  // it.
  const uint32_t unsignedValues[] = {0, 1, 2, 3, 6, 7, 254, 255, 65535, 0x7FFFFFFFu, 0xFFFFFFFEu};
  const int32_t signedValues[] = {0, 1, -1, 2, -2, 127, -128, 0x7FFFFFFF, -0x7FFFFFFF};
  RbspWriter writer;
  for (uint32_t v : unsignedValues) writer.Ue(v);
  for (int32_t v : signedValues) writer.Se(v);
  writer.Bits(0x5, 3);
  writer.Bits(0xDEADBEEF, 32);
  const Bytes rbsp = writer.Finish();

  AvcBitReader reader(rbsp.data(), rbsp.size());
  for (uint32_t v : unsignedValues) EXPECT_EQ(reader.ReadUe(), v);
  for (int32_t v : signedValues) EXPECT_EQ(reader.ReadSe(), v);
  EXPECT_EQ(reader.ReadBits(3), 0x5u);
  EXPECT_EQ(reader.ReadBits(32), 0xDEADBEEFu);
  EXPECT_TRUE(reader.ReadFlag());  // the stop bit
  EXPECT_TRUE(reader.Ok());
}

TEST(AvcBitReader, ReadingPastTheEndSticksAsOverrun) {
  const Bytes bytes{0xFF};
  AvcBitReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.ReadBits(6), 0x3Fu);
  // Two bits are left and three are asked for, so the result is 0 and not a partial value.
  EXPECT_EQ(reader.ReadBits(3), 0u);
  EXPECT_TRUE(reader.Overrun());
  EXPECT_EQ(reader.ReadBits(1), 0u);  // nothing is left, not even the two bits before
  EXPECT_FALSE(reader.Ok());
}

TEST(AvcBitReader, ExpGolombCutShortIsAnOverrun) {
  const Bytes prefixOnly{0x00, 0x01};  // 15 zeros and the marker bit, no suffix
  AvcBitReader reader(prefixOnly.data(), prefixOnly.size());
  EXPECT_EQ(reader.ReadUe(), 0u);
  EXPECT_TRUE(reader.Overrun());
  EXPECT_FALSE(reader.Invalid());
}

TEST(AvcBitReader, PrefixOfThirtyTwoZerosIsInvalid) {
  // The 32 zeros and the one bit are followed by 39 more bits, enough for a 32-bit suffix, so the
  // refusal comes from the prefix length and not from running out of data.
  const Bytes bytes{0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00};
  AvcBitReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.ReadUe(), 0u);
  EXPECT_TRUE(reader.Invalid());
}

TEST(AvcBitReader, SkipBeyondTheEndIsAnOverrun) {
  const Bytes bytes(4, 0xAA);
  AvcBitReader reader(bytes.data(), bytes.size());
  reader.SkipBits(32);
  EXPECT_TRUE(reader.Ok());
  // Cut to 32 bits this count would be 0 and the skip would seem to succeed, so the test needs the
  // full 64-bit value.
  reader.SkipBits(uint64_t(1) << 40);
  EXPECT_TRUE(reader.Overrun());
}

}  // namespace
}  // namespace avctest

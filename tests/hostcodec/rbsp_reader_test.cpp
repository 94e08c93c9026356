// The parameter-set reader's bit reader: what counts as data in a NAL unit's payload.
#include <gtest/gtest.h>

#include <vector>

#include "rbsp_reader.h"

namespace {

TEST(RbspReader, DropsEmulationPreventionBytesAndEndsBeforeTheStopBit) {
  // 00 00 03 00 80: the payload is 00 00 00 and the stop bit, so 24 bits of data.
  const std::vector<uint8_t> nal = {0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00};
  vantadec::RbspReader reader(nal.data(), nal.size());
  EXPECT_EQ(reader.bitsLeft(), 24u);
  EXPECT_EQ(reader.Bits(24), 0u);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(reader.Bits(1), 0u);
  EXPECT_TRUE(reader.failed()) << "the stop bit was read as data";
}

TEST(RbspReader, ReadsExpGolombCodesAndFailsOnTheFirstReadPastTheEnd) {
  // 00111 | 1 (stop bit) 00: ue(v) 00111 is 6.
  const std::vector<uint8_t> six = {0x3C};
  vantadec::RbspReader reader(six.data(), six.size());
  EXPECT_EQ(reader.UnsignedExpGolomb(), 6u);
  EXPECT_EQ(reader.bitsLeft(), 0u);
  EXPECT_FALSE(reader.failed());

  // A code whose suffix runs past the end, and 32 leading zeros, fail and stay failed.
  const std::vector<std::vector<uint8_t>> broken = {{0x08}, {0x00, 0x00, 0x00, 0x00, 0x80}};
  for (const std::vector<uint8_t>& bytes : broken) {
    vantadec::RbspReader cut(bytes.data(), bytes.size());
    EXPECT_EQ(cut.UnsignedExpGolomb(), 0u);
    EXPECT_TRUE(cut.failed());
    EXPECT_EQ(cut.bitsLeft(), 0u);
  }
}

}  // namespace

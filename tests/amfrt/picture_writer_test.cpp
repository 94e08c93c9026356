// The writer of decoded pictures into surface memory: into memory whose contents were
// discarded it writes every byte of the surface's rows, so that no byte a reader can reach
// shows what the memory held before (another picture, of another surface).
#include "backend/picture_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace amfrt_test {
namespace {

struct WriteCase {
  const char* name;
  int width, height, bitDepth;
  bool p010;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class PictureWriterTest : public ::testing::TestWithParam<WriteCase> {};

// A plane of samples that differ from one another and are never zero.
std::vector<uint8_t> Plane(int width, int height, int bitDepth, int seed) {
  const int sampleBytes = bitDepth == 8 ? 1 : 2;
  std::vector<uint8_t> plane(size_t(width) * height * sampleBytes);
  for (int i = 0; i < width * height; ++i) {
    const unsigned value = 1 + unsigned(i * 7 + seed * 31) % (bitDepth == 8 ? 255 : 1023);
    plane[size_t(i) * sampleBytes] = uint8_t(value);
    if (sampleBytes == 2) plane[size_t(i) * 2 + 1] = uint8_t(value >> 8);
  }
  return plane;
}

unsigned Sample(const std::vector<uint8_t>& plane, int index, int bitDepth) {
  return bitDepth == 8 ? plane[index] : plane[2 * index] | unsigned(plane[2 * index + 1]) << 8;
}

TEST_P(PictureWriterTest, IntoDiscardedMemoryEveryByteIsThePictureOrZero) {
  const WriteCase& c = GetParam();
  const int chromaWidth = (c.width + 1) / 2, chromaHeight = (c.height + 1) / 2;
  const std::vector<uint8_t> y = Plane(c.width, c.height, c.bitDepth, 1);
  const std::vector<uint8_t> u = Plane(chromaWidth, chromaHeight, c.bitDepth, 2);
  const std::vector<uint8_t> v = Plane(chromaWidth, chromaHeight, c.bitDepth, 3);
  const int sampleBytes = c.bitDepth == 8 ? 1 : 2;
  amfrt::PictureView picture;
  picture.width = c.width;
  picture.height = c.height;
  picture.bitDepth = c.bitDepth;
  picture.planes[0] = y.data();
  picture.planes[1] = u.data();
  picture.planes[2] = v.data();
  picture.strides[0] = c.width * sampleBytes;
  picture.strides[1] = picture.strides[2] = chromaWidth * sampleBytes;

  // The surface is of even size, its rows padded to a pitch, as a device lays them out.
  const size_t lumaRows = size_t(c.height + 1) & ~size_t{1};
  const size_t storeBytes = c.p010 ? 2 : 1;
  const size_t pitch = ((size_t(c.width + 1) & ~size_t{1}) * storeBytes + 63) / 64 * 64 + 64;
  std::vector<uint8_t> memory(pitch * lumaRows * 3 / 2, 0xAB);  // what the memory held before
  amfrt::WritePicture(
      picture, c.p010 ? amf::AMF_SURFACE_P010 : amf::AMF_SURFACE_NV12,
      amfrt::MappedPicture{memory.data(), memory.data() + pitch * lumaRows, pitch, lumaRows, true});

  // What a stored sample looks like: NV12 bytes, P010 words with the value in the high bits.
  std::vector<uint8_t> expected(memory.size(), 0);
  auto store = [&](size_t at, unsigned value) {
    const unsigned atDepth =
        c.p010 ? (c.bitDepth == 8 ? value << 2 : value) : (c.bitDepth == 8 ? value : value >> 2);
    if (!c.p010) {
      expected[at] = uint8_t(atDepth);
    } else {
      expected[at] = uint8_t(atDepth << 6);
      expected[at + 1] = uint8_t(atDepth >> 2);
    }
  };
  for (int row = 0; row < c.height; ++row)
    for (int x = 0; x < c.width; ++x)
      store(row * pitch + x * storeBytes, Sample(y, row * c.width + x, c.bitDepth));
  const size_t chroma = pitch * lumaRows;
  for (int row = 0; row < chromaHeight; ++row) {
    for (int x = 0; x < chromaWidth; ++x) {
      store(chroma + row * pitch + 2 * x * storeBytes, Sample(u, row * chromaWidth + x, c.bitDepth));
      store(chroma + row * pitch + (2 * x + 1) * storeBytes, Sample(v, row * chromaWidth + x, c.bitDepth));
    }
  }
  for (size_t i = 0; i < memory.size(); ++i) {
    const bool inChroma = i >= chroma;
    ASSERT_EQ(int{memory[i]}, int{expected[i]})
        << (inChroma ? "chroma" : "luma") << " row " << (i - (inChroma ? chroma : 0)) / pitch << " byte "
        << (i % pitch);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureWriterTest,
                         ::testing::Values(WriteCase{"nv12_even", 32, 16, 8, false},
                                           WriteCase{"nv12_odd_size", 35, 17, 8, false},
                                           WriteCase{"p010_odd_size", 37, 15, 10, true},
                                           WriteCase{"p010_from_8_bits", 34, 18, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace amfrt_test

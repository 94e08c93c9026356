// Frames read back from software Direct3D 9 surfaces and Direct3D 11 textures whose NV12 or
// P010 memory holds a known pattern, compared with the planar picture worked out here.
#include "frame_reader.h"

#include <cstring>

#include <gtest/gtest.h>

namespace qdxplay {
namespace {

enum class Api { D3D9, D3D11 };

// The surface may be larger than the picture, which starts at its top left corner. Surface sizes
// must be even, since SemiPlanarMemory halves them for chroma; picture sizes may be odd, as in
// 61x45 inside 80x64.
struct ReaderCase {
  const char* name;
  Api api;
  int bitDepth;
  unsigned surfaceWidth, surfaceHeight;
  int width, height;  // the picture inside the surface
};

// The sample at (x, y) of plane 0 (Y), 1 (U) or 2 (V), within the depth's range.
uint16_t Sample(int plane, int x, int y, int bitDepth) {
  // The plane term keeps U and V apart, so swapped chroma shows up. At (2, 3) with 8 bits, U is 14
  // + 39 + 101 = 154 and V is 14 + 39 + 202 = 255.
  return uint16_t((x * 7 + y * 13 + plane * 101) % (1 << bitDepth));
}

// Surface memory: luma rows, then interleaved UV rows, at `pitch`; P010 holds the value << 6.
std::vector<uint8_t> SemiPlanarMemory(unsigned width, unsigned height, int bitDepth, size_t pitch) {
  const size_t sampleBytes = bitDepth > 8 ? 2 : 1;
  // The fill stays in the bytes between the end of a row and the pitch, so a reader that takes
  // rows as tightly packed returns 0xEE bytes and fails the comparison.
  std::vector<uint8_t> memory(pitch * (height + height / 2), 0xEE);
  auto put = [&](size_t offset, uint16_t value) {
    if (sampleBytes == 1) {
      memory[offset] = uint8_t(value);
    } else {
      // The ten bits move to the top of the 16-bit word, low byte first in memory: 1023 becomes
      // 0xFFC0, stored as C0 FF.
      const uint16_t stored = uint16_t(value << 6);
      memory[offset] = uint8_t(stored);
      memory[offset + 1] = uint8_t(stored >> 8);
    }
  };
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) put(y * pitch + x * sampleBytes, Sample(0, x, y, bitDepth));
  for (unsigned y = 0; y < height / 2; ++y)
    for (unsigned x = 0; x < width / 2; ++x) {
      // Chroma starts after all rows of the surface, not of the picture. With height 48, pitch 96
      // and 8 bits, the U sample at (3, 1) lies at 49 * 96 + 6 = 4710 and its V at 4711.
      const size_t offset = (height + y) * pitch + 2 * x * sampleBytes;
      put(offset, Sample(1, x, y, bitDepth));
      put(offset + sampleBytes, Sample(2, x, y, bitDepth));
    }
  return memory;
}

// Builds the planes Y, U, V one after another without row padding, straight from Sample and not
// from the surface memory, so an error in the surface layout cannot cancel itself out. Ten-bit
// values stay unshifted, which means the reader has to undo the shift by 6. Odd sizes round chroma
// up: 61x45 gives two planes of 31x23, in all 2745 + 2 * 713 = 4171 bytes.
std::vector<uint8_t> ExpectedPlanar(int width, int height, int bitDepth) {
  std::vector<uint8_t> bytes;
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane ? (width + 1) / 2 : width;
    const int h = plane ? (height + 1) / 2 : height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint16_t value = Sample(plane, x, y, bitDepth);
        bytes.push_back(uint8_t(value));
        if (bitDepth > 8) bytes.push_back(uint8_t(value >> 8));
      }
  }
  return bytes;
}

// Hands the device to the caller through `device` and returns an empty pointer if none can be
// created; callers assert on the texture before they use it.
qdx::ComPtr<ID3D11Texture2D> MakeTexture(const ReaderCase& c, qdx::ComPtr<ID3D11Device>* device) {
  if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                               device->ReleaseAndGetAddressOf(), nullptr, nullptr)))
    return {};
  // The extra 32 bytes make the source pitch differ from the row size: 96 for 64 samples of 8
  // bits, 160 for 64 of 10 bits.
  const size_t pitch = c.surfaceWidth * (c.bitDepth > 8 ? 2 : 1) + 32;
  const std::vector<uint8_t> memory = SemiPlanarMemory(c.surfaceWidth, c.surfaceHeight, c.bitDepth, pitch);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = c.surfaceWidth;
  desc.Height = c.surfaceHeight;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = c.bitDepth > 8 ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  // One pointer and pitch cover both planes, as the UV rows follow the luma rows directly. The
  // last member, the slice pitch, matters only for 3D textures.
  const D3D11_SUBRESOURCE_DATA data{memory.data(), UINT(pitch), 0};
  qdx::ComPtr<ID3D11Texture2D> texture;
  (*device)->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf());
  return texture;
}

qdx::ComPtr<IDirect3DSurface9> MakeSurface(const ReaderCase& c, qdx::ComPtr<IDirect3DDevice9>* device) {
  auto d3d = qdx::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS present{};
  present.Windowed = TRUE;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                       &present, device->ReleaseAndGetAddressOf())))
    return {};
  // Direct3D 9 has no enumerator for these formats; they are named by their four-character codes.
  const D3DFORMAT format =
      D3DFORMAT(c.bitDepth > 8 ? MAKEFOURCC('P', '0', '1', '0') : MAKEFOURCC('N', 'V', '1', '2'));
  qdx::ComPtr<IDirect3DSurface9> surface;
  if (FAILED((*device)->CreateOffscreenPlainSurface(c.surfaceWidth, c.surfaceHeight, format, D3DPOOL_DEFAULT,
                                                    surface.ReleaseAndGetAddressOf(), nullptr)))
    return {};
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->LockRect(&locked, nullptr, 0))) return {};
  // The pitch is known only once the surface is locked, so the pattern is built here. Having the
  // same pitch on both sides is what lets a single memcpy fill luma and chroma.
  const std::vector<uint8_t> memory =
      SemiPlanarMemory(c.surfaceWidth, c.surfaceHeight, c.bitDepth, locked.Pitch);
  std::memcpy(locked.pBits, memory.data(), memory.size());
  surface->UnlockRect();
  return surface;
}

class FrameReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FrameReaderTest, ReadsThePictureAsPlanarSamples) {
  const ReaderCase& c = GetParam();
  DecodedFrame frame{};
  frame.width = c.width;
  frame.height = c.height;
  // The frame carries a bare surface pointer, so these owners are declared outside the branches
  // and live until the reads are done.
  qdx::ComPtr<ID3D11Device> device11;
  qdx::ComPtr<ID3D11Texture2D> texture;
  qdx::ComPtr<IDirect3DDevice9> device9;
  qdx::ComPtr<IDirect3DSurface9> surface;
  if (c.api == Api::D3D11) {
    texture = MakeTexture(c, &device11);
    ASSERT_TRUE(texture);
    frame.kind = kFrameKindD3D11Texture;
    frame.surface = texture.Get();
  } else {
    surface = MakeSurface(c, &device9);
    ASSERT_TRUE(surface);
    frame.kind = kFrameKindD3D9Surface;
    frame.surface = surface.Get();
  }
  FrameReader reader;
  // Twice: the second read reuses what the first one set up.
  for (int pass = 0; pass < 2; ++pass) {
    // A fresh picture for each pass keeps the second from succeeding on bytes left by the first.
    Picture picture;
    std::string error;
    ASSERT_TRUE(reader.Read(frame, &picture, &error)) << error;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    // The test puts no bit depth into the frame, so the reader has to find it from the surface.
    EXPECT_EQ(picture.bitDepth, c.bitDepth);
    EXPECT_EQ(picture.bytes, ExpectedPlanar(c.width, c.height, c.bitDepth));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameReaderTest,
                         ::testing::Values(ReaderCase{"D3D11Nv12", Api::D3D11, 8, 64, 48, 64, 48},
                                           ReaderCase{"D3D11P010", Api::D3D11, 10, 64, 48, 64, 48},
                                           ReaderCase{"D3D11Nv12Cropped", Api::D3D11, 8, 80, 64, 61, 45},
                                           ReaderCase{"D3D11P010Cropped", Api::D3D11, 10, 80, 64, 62, 46},
                                           ReaderCase{"D3D9Nv12", Api::D3D9, 8, 64, 48, 64, 48},
                                           ReaderCase{"D3D9P010", Api::D3D9, 10, 64, 48, 64, 48},
                                           ReaderCase{"D3D9Nv12Cropped", Api::D3D9, 8, 80, 64, 61, 45}),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique in the suite.
                           return std::string(info.param.name);
                         });

// Changes the frame step by step so that each refusal has one cause; the valid kind is put back
// before the sizes are tried.
TEST(FrameReader, RefusesFramesAHostCannotRead) {
  qdx::ComPtr<ID3D11Device> device;
  const ReaderCase c{"", Api::D3D11, 8, 64, 48, 64, 48};
  qdx::ComPtr<ID3D11Texture2D> texture = MakeTexture(c, &device);
  ASSERT_TRUE(texture);
  FrameReader reader;
  Picture picture;
  std::string error;

  DecodedFrame frame{};
  frame.kind = kFrameKindD3D11Texture;
  frame.width = 64;
  frame.height = 48;
  EXPECT_FALSE(reader.Read(frame, &picture, &error)) << "no surface";
  frame.surface = texture.Get();
  frame.kind = 7;
  EXPECT_FALSE(reader.Read(frame, &picture, &error)) << "unknown kind";
  frame.kind = kFrameKindD3D11Texture;
  // Two samples more than the 64 of the texture.
  frame.width = 66;
  EXPECT_FALSE(reader.Read(frame, &picture, &error)) << "wider than its texture";
  frame.width = 0;
  EXPECT_FALSE(reader.Read(frame, &picture, &error)) << "empty";
}

}  // namespace
}  // namespace qdxplay

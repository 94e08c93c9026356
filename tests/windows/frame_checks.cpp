/*
 * Compares one delivered frame with its expectation, from the record's fields to the surface's
 * pixels. ExpectFrame checks the plain fields first, then picks the Direct3D 9 or 11 form of
 * Inspect by the expected kind. Inspect yields the surface's device and a copy of its pixels,
 * which is then compared with the model's picture.
 */
#include "frame_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qdx/ref_ptr.h"
#include "surface_readback.h"

namespace qdx::wintest {
namespace {

template <size_t N>
bool AllZero(const uint8_t (&bytes)[N]) {
  return std::all_of(bytes, bytes + N, [](uint8_t b) { return b == 0; });
}

// The surface's device and its pixels, for either kind of native surface.
template <class Surface, class Device>
std::optional<ReadBackPicture> Inspect(void* native, void** device, std::string* error) {
  // The cast is unchecked, so the template arguments have to match what the pointer really is.
  auto* surface = static_cast<Surface*>(native);
  // GetDevice adds a reference, which this pointer drops on return. The address handed out is
  // therefore only good for comparing.
  qdx::ComPtr<Device> owner;
  surface->GetDevice(owner.ReleaseAndGetAddressOf());
  *device = owner.Get();
  return ReadBack(surface, error);
}

}  // namespace

void ExpectFrame(const DecodedFrame& frame, const FrameExpectation& expected) {
  EXPECT_EQ(frame.version, kDecodedFrameVersion);
  EXPECT_EQ(frame.kind, expected.kind);
  EXPECT_EQ(frame.field16, 4u);
  EXPECT_EQ(frame.field80, 1u);
  EXPECT_EQ(frame.width, expected.model.width);
  EXPECT_EQ(frame.height, expected.model.height);
  EXPECT_EQ(frame.pts, expected.pts);
  EXPECT_EQ(frame.pts2, expected.pts);
  EXPECT_TRUE(frame.zero4 == 0 && frame.zero12 == 0 && frame.zero20 == 0 && AllZero(frame.zero32) &&
              AllZero(frame.zero68) && AllZero(frame.zero84) && AllZero(frame.zero120))
      << "a field that the plug-in never writes is not zero";
  // Stops here because Inspect calls straight through the pointer.
  ASSERT_NE(frame.surface, nullptr);

  void* device = nullptr;
  std::string error;
  std::optional<ReadBackPicture> picture =
      expected.kind == kFrameKindD3D9Surface
          ? Inspect<IDirect3DSurface9, IDirect3DDevice9>(frame.surface, &device, &error)
          : Inspect<ID3D11Texture2D, ID3D11Device>(frame.surface, &device, &error);
  if (expected.hostDevice) {
    EXPECT_EQ(device, expected.hostDevice) << "the surface is not on the host's device";
  }
  ASSERT_TRUE(picture.has_value()) << error;
  // A row has to hold all its samples: 81 wide at two bytes each needs a pitch of at least 162.
  EXPECT_GE(size_t(frame.pitch), size_t(frame.width) * size_t(picture->bytesPerSample));
  // Only Direct3D 9 frames must report the very pitch found on reading back; for textures the
  // lower bound above is the whole check.
  if (expected.kind == kFrameKindD3D9Surface) {
    EXPECT_EQ(size_t(frame.pitch), picture->pitch) << "the pitch is not the surface's";
  }
  EXPECT_EQ(DifferenceFromModel(*picture, expected.model), "");
}

}  // namespace qdx::wintest

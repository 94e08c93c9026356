// The catalogue that GetDecoderInfoArray hands the host: one descriptor per stream type,
// all with the same entry points, and an all-zero record that ends the array.
#include <cstddef>

#include "boundary/entry_points.h"

namespace {

template <size_t N>
constexpr DecoderDescriptor Describe(const WCHAR (&name)[N], uint32_t fourcc) {
  static_assert(N <= sizeof(DecoderDescriptor::name) / sizeof(WCHAR), "the name fits with its NUL");
  DecoderDescriptor descriptor{};
  for (size_t i = 0; i < N; ++i) descriptor.name[i] = name[i];
  descriptor.fourcc = fourcc;
  descriptor.hostCode = 2;
  descriptor.hostFlags = 16;
  descriptor.EmptyHook = EmptyHook;
  descriptor.Create = Create;
  descriptor.PutData = PutData;
  descriptor.GetFrame = GetFrame;
  descriptor.Reset = Reset;
  descriptor.Destroy = Destroy;
  descriptor.RequiredMemoryMB = RequiredMemoryMB;
  descriptor.LastError = LastError;
  return descriptor;
}

// Writable static storage, as the host expects, but never modified by the plug-in.
// Constant-initialised: it is complete before any code of the library runs.
DecoderDescriptor g_decoderCatalogue[] = {
    Describe(W("H264 Decoder"), kFourccH264),
    Describe(W("H265 Decoder"), kFourccH265),
    Describe(W("H265 Decoder"), kFourccHEVC),
    Describe(W("mpeg2video Decoder"), kFourccMPV2),
    Describe(W("AV1 Decoder"), kFourccAV1),
    Describe(W("AV01 Decoder"), kFourccAV01),
    DecoderDescriptor{},
};
static_assert(sizeof(g_decoderCatalogue) == 7 * sizeof(DecoderDescriptor),
              "six descriptors and the end record");

}  // namespace

DecoderDescriptor* GetDecoderCatalogue() { return g_decoderCatalogue; }

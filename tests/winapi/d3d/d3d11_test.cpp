// The software Direct3D 11: device creation, textures, Map, the copies and UpdateSubresource.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>

#include <d3d11_4.h>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

// Drives the software Direct3D 11 through its public calls and compares the outcome with a model:
// a test fills textures with patterned pictures, applies the same step to the texture and to a
// Picture in memory, and reads the texture back to compare. Table-driven tests take one row per
// case and put its name into the test's name. A refused call shows in its HRESULT or, for the
// copies and UpdateSubresource, which return nothing, in a picture that did not change. The
// live-object counts show whether references were given back, so the order in which pointers are
// reset matters in the lifetime tests.
struct CreateDeviceCase {
  const char* name;
  D3D_DRIVER_TYPE type;
  std::vector<D3D_FEATURE_LEVEL> levels;
  UINT sdkVersion;
  HRESULT expected;
  D3D_FEATURE_LEVEL expectedLevel;
};

class D3D11CreateDeviceTest : public ::testing::TestWithParam<CreateDeviceCase> {
 protected:
  // Runs after the test body, when its local ComPtrs are gone, so a count above zero means that
  // creation, whether it succeeded or was refused, left a reference behind.
  void TearDown() override { EXPECT_EQ(winapi_d3d_live_object_count(), 0u); }
};

TEST_P(D3D11CreateDeviceTest, TakesTheFirstFeatureLevelItHasOrRefuses) {
  const CreateDeviceCase& c = GetParam();
  ComPtr<ID3D11Device> device;
  ComPtr<ID3D11DeviceContext> context;
  // Starts at a level that no successful case expects, so a call that forgets to write the level
  // fails the comparison below.
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_9_1;
  // An empty list goes in as a null pointer with count 0, which asks for the default levels. In a
  // given list the order decides, not the highest level: {12_1, 10_1, 11_0} must give 10_1, since
  // 12_1 is skipped and 10_1 comes before 11_0.
  const HRESULT hr = D3D11CreateDevice(
      nullptr, c.type, nullptr, D3D11_CREATE_DEVICE_VIDEO_SUPPORT,
      c.levels.empty() ? nullptr : c.levels.data(), static_cast<UINT>(c.levels.size()), c.sdkVersion,
      device.ReleaseAndGetAddressOf(), &level, context.ReleaseAndGetAddressOf());
  ASSERT_EQ(hr, c.expected);
  // The rows that are refused stop here, so their expectedLevel is never compared. Both pointers
  // were empty before the call and must still be empty after it.
  if (FAILED(hr)) {
    EXPECT_FALSE(device);
    EXPECT_FALSE(context);
    return;
  }
  ASSERT_TRUE(device && context);
  // The level written by the call and the one the device reports later must agree, as callers may
  // rely on either.
  EXPECT_EQ(level, c.expectedLevel);
  EXPECT_EQ(device->GetFeatureLevel(), c.expectedLevel);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D11CreateDeviceTest,
    ::testing::Values(
        CreateDeviceCase{"hardware_default_levels", D3D_DRIVER_TYPE_HARDWARE, {}, D3D11_SDK_VERSION, S_OK,
                         D3D_FEATURE_LEVEL_11_0},
        CreateDeviceCase{"warp", D3D_DRIVER_TYPE_WARP, {D3D_FEATURE_LEVEL_11_1}, D3D11_SDK_VERSION, S_OK,
                         D3D_FEATURE_LEVEL_11_1},
        CreateDeviceCase{"skips_levels_it_lacks",
                         D3D_DRIVER_TYPE_HARDWARE,
                         {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_11_0},
                         D3D11_SDK_VERSION,
                         S_OK,
                         D3D_FEATURE_LEVEL_10_1},
        CreateDeviceCase{"no_level_it_has", D3D_DRIVER_TYPE_HARDWARE, {D3D_FEATURE_LEVEL_12_0}, D3D11_SDK_VERSION,
                         E_INVALIDARG, D3D_FEATURE_LEVEL_9_1},
        CreateDeviceCase{"reference_driver", D3D_DRIVER_TYPE_REFERENCE, {}, D3D11_SDK_VERSION, E_INVALIDARG,
                         D3D_FEATURE_LEVEL_9_1},
        CreateDeviceCase{"old_sdk", D3D_DRIVER_TYPE_HARDWARE, {}, D3D11_SDK_VERSION - 1, E_INVALIDARG,
                         D3D_FEATURE_LEVEL_9_1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(D3D11CreateDevice, OutParametersAreOptional) {
  // With neither a device nor a context asked for, the call only checks its arguments: it answers
  // S_FALSE, still writes the level it would have used, and leaves no object alive.
  D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_9_1;
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              nullptr, &level, nullptr),
            S_FALSE);
  EXPECT_EQ(level, D3D_FEATURE_LEVEL_11_0);
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);

  // With only the context asked for, the context alone keeps the device.
  ComPtr<ID3D11DeviceContext> context;
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              nullptr, nullptr, context.ReleaseAndGetAddressOf()),
            S_OK);
  ComPtr<ID3D11Device> device;
  context->GetDevice(device.ReleaseAndGetAddressOf());
  ASSERT_TRUE(device);
  // GetDevice gave this pointer a reference of its own. Only after it is dropped does the count of
  // one device prove that the context is what keeps the device alive.
  device.Reset();
  EXPECT_EQ(winapi_d3d_live_objects().devices11, 1u);
  context.Reset();
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);

  // There is no vtable behind this address, so the adapter must be refused without a method being
  // called on it.
  int notAnAdapter = 0;
  EXPECT_EQ(
      D3D11CreateDevice(reinterpret_cast<IDXGIAdapter*>(&notAnAdapter), D3D_DRIVER_TYPE_HARDWARE, nullptr, 0,
                        nullptr, 0, D3D11_SDK_VERSION, device.ReleaseAndGetAddressOf(), nullptr, nullptr),
      E_INVALIDARG);
  EXPECT_FALSE(device);
}

// On success desc serves twice: as what is asked for and as what GetDesc must give back, byte for
// byte.
struct CreateTextureCase {
  const char* name;
  D3D11_TEXTURE2D_DESC desc;
  HRESULT expected;
};

// Takes the description by value, so the shared constant passed in stays as it was. A row thus
// differs from a valid description in one field: with MipLevels = 2 on kNv12Default, a refusal can
// only be due to the mip count.
D3D11_TEXTURE2D_DESC Changed(D3D11_TEXTURE2D_DESC desc, void (*change)(D3D11_TEXTURE2D_DESC&)) {
  change(desc);
  return desc;
}

// Adds the parameter through WithParamInterface because D3D11Test already is a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class D3D11CreateTextureTest : public D3D11Test, public ::testing::WithParamInterface<CreateTextureCase> {};

TEST_P(D3D11CreateTextureTest, MakesTheTextureDescribedOrRefuses) {
  const CreateTextureCase& c = GetParam();
  ID3D11Texture2D* texture = reinterpret_cast<ID3D11Texture2D*>(this);  // must be overwritten
  // The pointer is raw so that it can start as junk; a refused call has to set it to null, not
  // merely leave it alone.
  ASSERT_EQ(device_->CreateTexture2D(&c.desc, nullptr, &texture), c.expected);
  if (FAILED(c.expected)) {
    EXPECT_EQ(texture, nullptr);
    // Counts textures only, as the fixture's own device and context are alive here. A refusal must
    // not leave a half-made texture behind.
    EXPECT_EQ(winapi_d3d_live_objects().textures11, 0u);
    return;
  }
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  // Comparing raw bytes works because the description consists of 4-byte fields with no padding
  // between them. A field that the device rounds or fills in by itself would show up here.
  EXPECT_EQ(0, std::memcmp(&desc, &c.desc, sizeof desc));
  D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
  texture->GetType(&dimension);
  EXPECT_EQ(dimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
  // No ComPtr owns this reference, so it has to be given back by hand.
  texture->Release();
}

// The size matters beyond this table: the test of unreadable initial data counts on rows of 64
// bytes and on 36 + 18 = 54 of them.
const D3D11_TEXTURE2D_DESC kNv12Default = Desc(64, 36, DXGI_FORMAT_NV12);
const D3D11_TEXTURE2D_DESC kP010Staging =
    Desc(64, 36, DXGI_FORMAT_P010, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);

// The rows sit on both sides of each limit. A width of 16384 is taken and 16385 refused; 7x3 is
// fine for the single-plane formats, while NV12 and P010 need even sizes because their chroma
// plane has half the width and half the height.
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D11CreateTextureTest,
    ::testing::Values(
        CreateTextureCase{"nv12_default", kNv12Default, S_OK},
        CreateTextureCase{"p010_staging", kP010Staging, S_OK},
        CreateTextureCase{"r8", Desc(7, 3, DXGI_FORMAT_R8_UNORM), S_OK},
        CreateTextureCase{"r16", Desc(7, 3, DXGI_FORMAT_R16_UNORM), S_OK},
        CreateTextureCase{"r8g8_staging_write",
                          Desc(7, 3, DXGI_FORMAT_R8G8_UNORM, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE),
                          S_OK},
        CreateTextureCase{"r16g16", Desc(16384, 1, DXGI_FORMAT_R16G16_UNORM), S_OK},
        CreateTextureCase{"unknown_format", Desc(16, 16, DXGI_FORMAT_UNKNOWN), E_INVALIDARG},
        CreateTextureCase{"odd_nv12_width", Desc(15, 16, DXGI_FORMAT_NV12), E_INVALIDARG},
        CreateTextureCase{"odd_p010_height", Desc(16, 15, DXGI_FORMAT_P010), E_INVALIDARG},
        CreateTextureCase{"zero_height", Desc(16, 0, DXGI_FORMAT_R8_UNORM), E_INVALIDARG},
        CreateTextureCase{"too_wide", Desc(16385, 1, DXGI_FORMAT_R8_UNORM), E_INVALIDARG},
        CreateTextureCase{"mip_chain", Changed(kNv12Default, [](auto& d) { d.MipLevels = 0; }), E_INVALIDARG},
        CreateTextureCase{"two_mips", Changed(kNv12Default, [](auto& d) { d.MipLevels = 2; }), E_INVALIDARG},
        CreateTextureCase{"array", Changed(kNv12Default, [](auto& d) { d.ArraySize = 2; }), E_INVALIDARG},
        CreateTextureCase{"multisampled", Changed(kNv12Default, [](auto& d) { d.SampleDesc.Count = 4; }),
                          E_INVALIDARG},
        CreateTextureCase{"default_with_cpu_access",
                          Changed(kNv12Default, [](auto& d) { d.CPUAccessFlags = D3D11_CPU_ACCESS_READ; }),
                          E_INVALIDARG},
        CreateTextureCase{"staging_bound",
                          Changed(kP010Staging, [](auto& d) { d.BindFlags = D3D11_BIND_SHADER_RESOURCE; }),
                          E_INVALIDARG},
        CreateTextureCase{"staging_without_cpu_access",
                          Changed(kP010Staging, [](auto& d) { d.CPUAccessFlags = 0; }), E_INVALIDARG},
        CreateTextureCase{"dynamic", Changed(kNv12Default, [](auto& d) { d.Usage = D3D11_USAGE_DYNAMIC; }),
                          E_INVALIDARG},
        CreateTextureCase{"immutable",
                          Changed(kNv12Default, [](auto& d) { d.Usage = D3D11_USAGE_IMMUTABLE; }),
                          E_INVALIDARG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D11Test, CreateTexture2DValidatesWithoutOutputAndRefusesNoDescription) {
  // A null output pointer means "only check": a valid description gives S_FALSE and no texture is
  // made.
  EXPECT_EQ(device_->CreateTexture2D(&kNv12Default, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(winapi_d3d_live_objects().textures11, 0u);
  ID3D11Texture2D* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture2D(nullptr, nullptr, &texture), E_INVALIDARG);
  EXPECT_EQ(texture, nullptr);
}

class D3D11FormatTest : public D3D11Test, public ::testing::WithParamInterface<DXGI_FORMAT> {};

TEST_P(D3D11FormatTest, InitialDataAndUpdateSubresourceArriveWhereMapReadsThem) {
  // FormatOf turns the DXGI format into the one Picture uses, so that the model and the texture
  // lay out their pixels alike.
  const PixelFormat format = FormatOf(GetParam());
  const Picture initial = Picture::Pattern(40, 10, format, 1);
  // The rows in memory are 8 bytes further apart than they are long, so code that ignores the
  // pitch reads shifted rows. For R8 a row is 40 bytes and the second one starts at byte 48.
  const size_t pitch = initial.rowBytes() + 8;
  std::vector<uint8_t> memory(pitch * initial.rows());
  initial.Write(memory.data(), pitch);
  const D3D11_SUBRESOURCE_DATA data = {memory.data(), static_cast<UINT>(pitch), 0};
  const D3D11_TEXTURE2D_DESC desc = Desc(40, 10, GetParam());
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(device_->CreateTexture2D(&desc, &data, texture.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), initial));

  // Another seed than the first picture's, so the second comparison cannot pass on what creation
  // left in the texture.
  const Picture updated = Picture::Pattern(40, 10, format, 2);
  Fill(texture.Get(), updated);
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), updated));
}

TEST_P(D3D11FormatTest, MapGivesTheLayoutOfTheWholeSubresource) {
  const PixelFormat format = FormatOf(GetParam());
  ComPtr<ID3D11Texture2D> staging = NewTexture(
      Desc(40, 10, GetParam(), D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE));
  const Picture written = Picture::Pattern(40, 10, format, 3);
  D3D11_MAPPED_SUBRESOURCE mapped;
  ASSERT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_WRITE, 0, &mapped), S_OK);
  // The pitch may be larger than a row, so the picture is written with the pitch that Map reports,
  // not with its own row length.
  EXPECT_GE(mapped.RowPitch, written.rowBytes());
  // DepthPitch has to span all rows of the picture; for NV12 and P010 that includes the chroma
  // rows below the luma rows.
  EXPECT_EQ(mapped.DepthPitch, mapped.RowPitch * written.rows());
  written.Write(mapped.pData, mapped.RowPitch);
  // Must come before the copy, because a copy from a texture that is still mapped is refused.
  context_->Unmap(staging.Get(), 0);

  ComPtr<ID3D11Texture2D> texture = NewTexture(Desc(40, 10, GetParam()));
  // Takes the written bytes through a copy into a texture the CPU cannot map, so the layout given
  // by Map has to match the one the copy reads.
  context_->CopyResource(texture.Get(), staging.Get());
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), written));
}

INSTANTIATE_TEST_SUITE_P(Formats, D3D11FormatTest,
                         ::testing::Values(DXGI_FORMAT_NV12, DXGI_FORMAT_P010, DXGI_FORMAT_R8_UNORM,
                                           DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R8G8_UNORM,
                                           DXGI_FORMAT_R16G16_UNORM));

// Returns a count instead of a yes or no, so a failure tells how much old data came through.
size_t NonZeroBytes(const Picture& picture) {
  size_t nonZero = 0;
  for (unsigned row = 0; row < picture.rows(); ++row)
    for (size_t byte = 0; byte < picture.rowBytes(); ++byte) nonZero += picture.at(row, byte) != 0;
  return nonZero;
}

// Textures are made of memory that earlier textures of the same size gave back; each must
// still start all zero, in every size from small ones to large ones whose memory is kept.
TEST_F(D3D11Test, ANewTextureStartsZeroAfterOneOfItsSizeWasFilledAndReleased) {
  // In NV12 these take 4,608, 3,110,400 and 13,271,040 bytes, so small and large blocks are both
  // covered.
  for (const auto& size : {std::pair<UINT, UINT>{64, 48}, {1920, 1080}, {4096, 2160}}) {
    const D3D11_TEXTURE2D_DESC desc = Desc(size.first, size.second, DXGI_FORMAT_NV12);
    const PixelFormat format = FormatOf(DXGI_FORMAT_NV12);
    {
      // The inner scope releases the filled texture before the next one is made; otherwise its
      // memory could not be reused and the check below would prove nothing.
      ComPtr<ID3D11Texture2D> used = NewTexture(desc);
      Fill(used.Get(), Picture::Pattern(size.first, size.second, format, 7));
    }
    ComPtr<ID3D11Texture2D> fresh = NewTexture(desc);
    EXPECT_EQ(NonZeroBytes(ReadBack(fresh.Get())), 0u) << size.first << "x" << size.second;
  }
}

// ThreadSanitizer's calloc writes every byte that it hands out, so under it the creator
// pays every page whatever the device does.
#if defined(__SANITIZE_THREAD__)
constexpr bool kCreatorsPageFaultsCountable = false;
#else
// Only the limit on page faults depends on this; that the texture starts zero is checked in either
// build.
constexpr bool kCreatorsPageFaultsCountable = true;
#endif

// A GPU hands out video memory at once; fresh memory here costs a page fault a page, which
// must fall to the texture's first writer, not to the thread that creates it (a decoder's
// worker making its first destinations). So also for the memory of a texture that was
// never written, kept when it went: it is still zero. The size is one no other test makes,
// so its memory is fresh the first time.
TEST_F(D3D11Test, ALargeNewTextureCostsItsCreatorNoPageFaults) {
  const D3D11_TEXTURE2D_DESC desc = Desc(2002, 1202, DXGI_FORMAT_NV12);
  // NV12 takes one and a half bytes a pixel: 2002 * 1202 * 3 / 2 = 3,609,606 bytes, or 881 whole
  // pages of 4096.
  const size_t pages = size_t(2002) * 1202 * 3 / 2 / 4096;
  // The second pass creates its texture after the first pass released one of the same size that
  // had only been read, which is the "kept" case.
  for (const char* memory : {"fresh", "kept, never written"}) {
    rusage before{};
    // RUSAGE_THREAD counts the faults of the calling thread alone, so work done on other threads
    // does not disturb the figure.
    getrusage(RUSAGE_THREAD, &before);
    ComPtr<ID3D11Texture2D> texture = NewTexture(desc);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    // AddressSanitizer touches its shadow of the block, an eighth of its size.
    if (kCreatorsPageFaultsCountable) {
      // The limit is 881 / 4 = 220 faults. It leaves room for the roughly 110 pages of
      // AddressSanitizer's shadow, yet a creator that touches the whole block goes far beyond it.
      EXPECT_LT(size_t(after.ru_minflt - before.ru_minflt), pages / 4)
          << memory << ", of " << pages << " pages";
    }
    // Comes after the second getrusage because reading the texture touches its pages and would be
    // charged to the creator.
    EXPECT_EQ(NonZeroBytes(ReadBack(texture.Get())), 0u) << memory;
  }
}

// Whatever wrote the memory of a texture that went, the next texture of its size that
// takes that memory starts zero. Each way of writing gets a size of its own, so that the
// memory it wrote is the only one of its size kept.
TEST_F(D3D11Test, ANewTextureStartsZeroWhicheverWayTheMemoryItReusesWasWritten) {
  const PixelFormat format = FormatOf(DXGI_FORMAT_NV12);
  struct WriteCase {
    const char* name;
    D3D11_USAGE usage;
    UINT cpuAccess;
    D3D11_MAP map;  // 0: written by the device instead
  };
  // Each row pairs a way of writing with the usage and CPU access it needs; the zero cast to
  // D3D11_MAP is none of the real map types, so it can mark the row that uses Fill.
  const WriteCase cases[] = {
      {"UpdateSubresource", D3D11_USAGE_DEFAULT, 0, D3D11_MAP(0)},
      {"Map WRITE", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE, D3D11_MAP_WRITE},
      {"Map WRITE_DISCARD", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE, D3D11_MAP_WRITE_DISCARD},
      {"Map READ_WRITE", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE,
       D3D11_MAP_READ_WRITE},
  };
  UINT width = 1922;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes up before its first use, so the widths are 1924, 1926, 1928 and 1930. Steps of 2 keep
    // them even, as NV12 demands.
    width += 2;
    const UINT height = 1090;
    {
      // Lives only in this scope, so that its memory has been given back by the time the fresh
      // texture is created.
      ComPtr<ID3D11Texture2D> used = NewTexture(Desc(width, height, DXGI_FORMAT_NV12, c.usage, c.cpuAccess));
      const Picture pattern = Picture::Pattern(width, height, format, 5);
      if (c.map == 0) {
        Fill(used.Get(), pattern);
      } else {
        D3D11_MAPPED_SUBRESOURCE mapped;
        ASSERT_EQ(context_->Map(used.Get(), 0, c.map, 0, &mapped), S_OK);
        pattern.Write(static_cast<uint8_t*>(mapped.pData), mapped.RowPitch);
        // The mapping ends before the texture goes, so each case releases a texture in its
        // ordinary, unmapped state.
        context_->Unmap(used.Get(), 0);
      }
    }
    // Has default usage even where the used texture was a staging one, so memory that passes from
    // one usage to the other must be zero as well.
    ComPtr<ID3D11Texture2D> fresh = NewTexture(Desc(width, height, DXGI_FORMAT_NV12));
    EXPECT_EQ(NonZeroBytes(ReadBack(fresh.Get())), 0u);
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The memory of a released texture may be kept for the next one of its size; a write
// through a pointer mapped before the release must still be caught.
TEST_F(D3D11Test, WritingThroughAMappingOfAReleasedTextureIsCaught) {
  // This style runs the death test in a newly started process instead of a plain fork, which
  // matters in a program that may already have other threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The early return makes the death test fail, so a Map that did not work cannot pass for a
  // caught write. The volatile access keeps the compiler from dropping a store that nobody reads.
  // Either message will do: the first appears when the memory is kept but poisoned, the second
  // when it was really freed.
  EXPECT_DEATH(
      {
        ComPtr<ID3D11Texture2D> staging =
            NewTexture(Desc(1920, 1080, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE));
        D3D11_MAPPED_SUBRESOURCE mapped;
        if (context_->Map(staging.Get(), 0, D3D11_MAP_WRITE, 0, &mapped) != S_OK) return;
        context_->Unmap(staging.Get(), 0);
        staging.Reset();
        static_cast<volatile uint8_t*>(mapped.pData)[0] = 1;
      },
      "use-after-poison|heap-use-after-free");
}
#endif

TEST_F(D3D11Test, CreateTexture2DRefusesInitialDataItCannotRead) {
  // Large enough for the whole 64x36 NV12 picture: 36 luma rows and 18 chroma rows of 64 bytes
  // each.
  std::vector<uint8_t> memory(64 * 54);
  // One byte less than a row needs, so rows would overlap in memory; the call must refuse instead
  // of reading them.
  const D3D11_SUBRESOURCE_DATA narrow = {memory.data(), 63, 0};
  // The pitch is right here, so the null pointer is the one reason for a refusal.
  const D3D11_SUBRESOURCE_DATA missing = {nullptr, 64, 0};
  ID3D11Texture2D* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture2D(&kNv12Default, &narrow, &texture), E_INVALIDARG);
  EXPECT_EQ(device_->CreateTexture2D(&kNv12Default, &missing, &texture), E_INVALIDARG);
  EXPECT_EQ(texture, nullptr);
}

// Each format meets each geometry of kCopyGeometries, so one rule for boxes is tried on planar and
// on single-plane textures.
class D3D11BoxTest : public D3D11Test,
                     public ::testing::WithParamInterface<std::tuple<DXGI_FORMAT, CopyGeometry>> {};

TEST_P(D3D11BoxTest, CopySubresourceRegionCopiesTheBoxAndLeavesTheRest) {
  const auto& [dxgiFormat, c] = GetParam();
  const PixelFormat format = FormatOf(dxgiFormat);
  ComPtr<ID3D11Texture2D> source = NewTexture(Desc(c.sourceWidth, c.sourceHeight, dxgiFormat));
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(c.destinationWidth, c.destinationHeight, dxgiFormat));
  const Picture sourcePicture = Picture::Pattern(c.sourceWidth, c.sourceHeight, format, 4);
  // Starts as the destination's own content, made with another seed than the source. After the
  // model copy it holds the moved box plus everything that has to stay, so stray writes around the
  // box fail too.
  Picture expected = Picture::Pattern(c.destinationWidth, c.destinationHeight, format, 5);
  Fill(source.Get(), sourcePicture);
  Fill(destination.Get(), expected);

  // The source goes in through the ID3D11Resource pointer that QueryInterface gave and the
  // destination through its texture pointer; the copy has to find the same texture behind either.
  ComPtr<ID3D11Resource> sourceResource;
  ASSERT_EQ(source->QueryInterface(IID_ID3D11Resource,
                                   reinterpret_cast<void**>(sourceResource.ReleaseAndGetAddressOf())),
            S_OK);
  // Right and bottom lie just outside the region. Front 0 and back 1 name the single slice that a
  // 2D texture has.
  const D3D11_BOX box = {c.left, c.top, 0, c.right, c.bottom, 1};
  context_->CopySubresourceRegion(destination.Get(), 0, c.x, c.y, 0, sourceResource.Get(), 0, &box);
  expected.Copy(sourcePicture, c.left, c.top, c.right, c.bottom, c.x, c.y);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), expected));
  // A copy must leave its source as it was; this also catches one that went the wrong way.
  EXPECT_TRUE(SamePicture(ReadBack(source.Get()), sourcePicture));
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D11BoxTest,
                         ::testing::Combine(::testing::Values(DXGI_FORMAT_NV12, DXGI_FORMAT_P010,
                                                              DXGI_FORMAT_R16G16_UNORM),
                                            ::testing::ValuesIn(kCopyGeometries)),
                         [](const auto& info) {
                           const DXGI_FORMAT format = std::get<0>(info.param);
                           const char* prefix = format == DXGI_FORMAT_NV12   ? "nv12_"
                                                : format == DXGI_FORMAT_P010 ? "p010_"
                                                                             : "r16g16_";
                           // The format has to be part of the name, since each geometry occurs
                           // once per format and test names must be unique.
                           return std::string(prefix) + std::get<1>(info.param).name;
                         });

TEST_F(D3D11Test, CopySubresourceRegionWithinOneTextureCopiesOverlappingBoxes) {
  ComPtr<ID3D11Texture2D> texture = NewTexture(Desc(64, 36, DXGI_FORMAT_NV12));
  Picture expected = Picture::Pattern(64, 36, kNv12, 6);
  Fill(texture.Get(), expected);
  // This 36x28 region goes from (4, 2) to (6, 6), so it lands on rows 6 to 33 while its source is
  // rows 2 to 29. Copied from the top down, later rows would be read after they had been
  // overwritten.
  const D3D11_BOX down = {4, 2, 0, 40, 30, 1};
  context_->CopySubresourceRegion(texture.Get(), 0, 6, 6, 0, texture.Get(), 0, &down);
  // The model copies from a duplicate of itself, so its source is the picture before the move and
  // the expected result does not depend on the order of rows.
  expected.Copy(Picture(expected), 4, 2, 40, 30, 6, 6);
  // The opposite direction: a 50x24 region moves up from row 10 to row 2, where copying from the
  // bottom up would be the order that destroys the source. Only one fixed order of rows can suit
  // one of the two moves.
  const D3D11_BOX up = {10, 10, 0, 60, 34, 1};
  context_->CopySubresourceRegion(texture.Get(), 0, 8, 2, 0, texture.Get(), 0, &up);
  expected.Copy(Picture(expected), 10, 10, 60, 34, 8, 2);
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), expected));
}

// Copies of a 64x36 NV12 texture into another that copy nothing.
struct NoOpCopyCase {
  const char* name;
  D3D11_BOX box;
  UINT x, y, z;
  UINT sourceSubresource;
};

class D3D11NoOpCopyTest : public D3D11Test, public ::testing::WithParamInterface<NoOpCopyCase> {};

TEST_P(D3D11NoOpCopyTest, CopySubresourceRegionLeavesTheDestinationAlone) {
  const NoOpCopyCase& c = GetParam();
  ComPtr<ID3D11Texture2D> source = NewTexture(Desc(64, 36, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(64, 36, DXGI_FORMAT_NV12));
  const Picture before = Picture::Pattern(64, 36, kNv12, 7);
  // The two pictures have different seeds, so bytes that were copied in spite of the bad arguments
  // show up in the destination.
  Fill(source.Get(), Picture::Pattern(64, 36, kNv12, 8));
  Fill(destination.Get(), before);
  context_->CopySubresourceRegion(destination.Get(), 0, c.x, c.y, c.z, source.Get(), c.sourceSubresource,
                                  &c.box);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), before));
}

// A region that does not fit is dropped whole, not cut to size: x = 34 with a width of 32 ends at
// 66, past 64. In the wrapping case 0xfffffff0 + 32 is 16 in 32-bit arithmetic, so a check that
// adds before comparing would take it for a region inside the texture.
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D11NoOpCopyTest,
    ::testing::Values(NoOpCopyCase{"box_wider_than_source", {0, 0, 0, 66, 36, 1}, 0, 0, 0, 0},
                      NoOpCopyCase{"box_below_source", {0, 30, 0, 64, 38, 1}, 0, 0, 0, 0},
                      NoOpCopyCase{"empty_region", {0, 0, 0, 0, 0, 1}, 0, 0, 0, 0},
                      NoOpCopyCase{"empty_width", {8, 0, 0, 8, 36, 1}, 0, 0, 0, 0},
                      NoOpCopyCase{"no_depth", {0, 0, 0, 64, 36, 0}, 0, 0, 0, 0},
                      NoOpCopyCase{"second_slice", {0, 0, 1, 64, 36, 2}, 0, 0, 0, 0},
                      NoOpCopyCase{"odd_box", {1, 0, 0, 9, 8, 1}, 0, 0, 0, 0},
                      NoOpCopyCase{"odd_position", {0, 0, 0, 8, 8, 1}, 0, 3, 0, 0},
                      NoOpCopyCase{"region_past_destination", {0, 0, 0, 32, 32, 1}, 34, 0, 0, 0},
                      NoOpCopyCase{"region_wraps_around", {0, 0, 0, 32, 32, 1}, 0xfffffff0u, 0, 0, 0},
                      NoOpCopyCase{"depth_position", {0, 0, 0, 8, 8, 1}, 0, 0, 1, 0},
                      NoOpCopyCase{"second_subresource", {0, 0, 0, 8, 8, 1}, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D11Test, CopiesRefuseOtherFormatsOtherDevicesAndMappedTextures) {
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(16, 16, DXGI_FORMAT_NV12));
  const Picture before = Picture::Pattern(16, 16, kNv12, 9);
  Fill(destination.Get(), before);

  // Has the destination's size, so the format is the only reason to refuse. Both kinds of copy are
  // tried, as each has to check for itself.
  ComPtr<ID3D11Texture2D> p010 = NewTexture(Desc(16, 16, DXGI_FORMAT_P010));
  context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, p010.Get(), 0, nullptr);
  context_->CopyResource(destination.Get(), p010.Get());

  ComPtr<ID3D11Device> otherDevice;
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              otherDevice.ReleaseAndGetAddressOf(), nullptr, nullptr),
            S_OK);
  // Matches the destination in size and format; only the device that owns it differs.
  ComPtr<ID3D11Texture2D> foreign;
  const D3D11_TEXTURE2D_DESC desc = Desc(16, 16, DXGI_FORMAT_NV12);
  ASSERT_EQ(otherDevice->CreateTexture2D(&desc, nullptr, foreign.ReleaseAndGetAddressOf()), S_OK);
  context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, foreign.Get(), 0, nullptr);
  context_->CopyResource(destination.Get(), foreign.Get());

  // Has the right format and device but another size, which CopyResource does not take because it
  // copies whole textures only.
  ComPtr<ID3D11Texture2D> smaller = NewTexture(Desc(8, 8, DXGI_FORMAT_NV12));
  context_->CopyResource(destination.Get(), smaller.Get());

  // Would be a valid source if it were not mapped while the two copies are asked for.
  ComPtr<ID3D11Texture2D> mapped =
      NewTexture(Desc(16, 16, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE));
  D3D11_MAPPED_SUBRESOURCE memory;
  ASSERT_EQ(context_->Map(mapped.Get(), 0, D3D11_MAP_WRITE, 0, &memory), S_OK);
  context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, mapped.Get(), 0, nullptr);
  context_->CopyResource(destination.Get(), mapped.Get());
  context_->Unmap(mapped.Get(), 0);
  // One read covers all the refused copies above, as the destination must still hold its first
  // picture.
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), before));

  // A mapped destination takes no copy either.
  ASSERT_EQ(context_->Map(mapped.Get(), 0, D3D11_MAP_WRITE, 0, &memory), S_OK);
  before.Write(memory.pData, memory.RowPitch);
  context_->CopyResource(mapped.Get(), p010.Get());
  context_->CopySubresourceRegion(mapped.Get(), 0, 0, 0, 0, destination.Get(), 0, nullptr);
  // Reads through the mapping and therefore has to come before Unmap, after which the pointer is
  // no longer valid.
  const Picture afterMapped = Picture::Read(memory.pData, memory.RowPitch, 16, 16, kNv12);
  context_->Unmap(mapped.Get(), 0);
  EXPECT_TRUE(SamePicture(afterMapped, before));
}

TEST_F(D3D11Test, UpdateSubresourceWritesTheBoxFromRowsAtTheGivenPitch) {
  ComPtr<ID3D11Texture2D> texture = NewTexture(Desc(64, 36, DXGI_FORMAT_P010));
  Picture expected = Picture::Pattern(64, 36, kP010, 10);
  Fill(texture.Get(), expected);

  const Picture box = Picture::Pattern(20, 12, kP010, 11);
  // A row of 20 P010 pixels is 40 bytes, so rows start 46 bytes apart; the 6 extra bytes must not
  // get into the texture.
  const size_t pitch = box.rowBytes() + 6;
  std::vector<uint8_t> memory(pitch * box.rows());
  box.Write(memory.data(), pitch);
  // Spans 30 - 10 = 20 by 18 - 6 = 12 pixels, the size of the picture. The data starts with the
  // box's own top left corner, not with that of the texture.
  const D3D11_BOX where = {10, 6, 0, 30, 18, 1};
  context_->UpdateSubresource(texture.Get(), 0, &where, memory.data(), static_cast<UINT>(pitch), 0);
  expected.Copy(box, 0, 0, 20, 12, 10, 6);
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), expected));

  // Nothing happens with a pitch shorter than a row, no data, or a box outside the texture.
  context_->UpdateSubresource(texture.Get(), 0, &where, memory.data(), static_cast<UINT>(box.rowBytes() - 2),
                              0);
  context_->UpdateSubresource(texture.Get(), 0, &where, nullptr, static_cast<UINT>(pitch), 0);
  // The same 20x12 size, but it ends at 70 and 42 in a 64x36 texture. The part that would fit must
  // not be written either.
  const D3D11_BOX outside = {50, 30, 0, 70, 42, 1};
  context_->UpdateSubresource(texture.Get(), 0, &outside, memory.data(), static_cast<UINT>(pitch), 0);
  EXPECT_TRUE(SamePicture(ReadBack(texture.Get()), expected));
}

struct MapCase {
  const char* name;
  D3D11_USAGE usage;
  UINT cpuAccess;
  D3D11_MAP type;
  UINT flags;
  UINT subresource;
  HRESULT expected;
};

class D3D11MapTest : public D3D11Test, public ::testing::WithParamInterface<MapCase> {};

TEST_P(D3D11MapTest, MapsOnlyWhatTheCpuMayReach) {
  const MapCase& c = GetParam();
  ComPtr<ID3D11Texture2D> texture = NewTexture(Desc(16, 16, DXGI_FORMAT_NV12, c.usage, c.cpuAccess));
  // Starts out pointing at itself, so a refused Map has to clear pData actively for the check
  // below to pass.
  D3D11_MAPPED_SUBRESOURCE mapped = {&mapped, 1, 1};
  ASSERT_EQ(context_->Map(texture.Get(), c.subresource, c.type, c.flags, &mapped), c.expected);
  if (FAILED(c.expected)) {
    EXPECT_EQ(mapped.pData, nullptr);
    return;
  }
  EXPECT_NE(mapped.pData, nullptr);
  // Receives the later attempts, so that these do not overwrite the result of the first Map.
  D3D11_MAPPED_SUBRESOURCE again;
  EXPECT_EQ(context_->Map(texture.Get(), 0, c.type, 0, &again), E_INVALIDARG);  // already mapped
  context_->Unmap(texture.Get(), 0);
  // Unmap has to clear the mapped state fully, so that the same texture can be mapped again.
  EXPECT_EQ(context_->Map(texture.Get(), 0, c.type, 0, &again), S_OK);
  context_->Unmap(texture.Get(), 0);
}

constexpr UINT kReadWrite = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

// The access flags must cover what the map type does: READ_WRITE needs both, and WRITE_DISCARD
// needs write access just like WRITE. DO_NOT_WAIT succeeds here because the test has queued no
// copies on the new texture.
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D11MapTest,
    ::testing::Values(
        MapCase{"read", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ, D3D11_MAP_READ, 0, 0, S_OK},
        MapCase{"write", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE, D3D11_MAP_WRITE, 0, 0, S_OK},
        MapCase{"read_write", D3D11_USAGE_STAGING, kReadWrite, D3D11_MAP_READ_WRITE, 0, 0, S_OK},
        MapCase{"do_not_wait", D3D11_USAGE_STAGING, kReadWrite, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, 0,
                S_OK},
        MapCase{"default_usage", D3D11_USAGE_DEFAULT, 0, D3D11_MAP_READ, 0, 0, E_INVALIDARG},
        MapCase{"write_without_access", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ, D3D11_MAP_WRITE, 0, 0,
                E_INVALIDARG},
        MapCase{"read_write_with_read_only", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ, D3D11_MAP_READ_WRITE,
                0, 0, E_INVALIDARG},
        MapCase{"discard", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_WRITE, D3D11_MAP_WRITE_DISCARD, 0, 0, S_OK},
        MapCase{"discard_without_write_access", D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ,
                D3D11_MAP_WRITE_DISCARD, 0, 0, E_INVALIDARG},
        MapCase{"no_overwrite", D3D11_USAGE_STAGING, kReadWrite, D3D11_MAP_WRITE_NO_OVERWRITE, 0, 0,
                E_INVALIDARG},
        MapCase{"unknown_flag", D3D11_USAGE_STAGING, kReadWrite, D3D11_MAP_READ, 0x1, 0, E_INVALIDARG},
        MapCase{"second_subresource", D3D11_USAGE_STAGING, kReadWrite, D3D11_MAP_READ, 0, 1, E_INVALIDARG}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(D3D11Test, MapRefusesNoOutputAndOtherDevicesTextures) {
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(16, 16, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ));
  EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(context_->Map(nullptr, 0, D3D11_MAP_READ, 0, nullptr), E_INVALIDARG);

  // Belongs to a second device, while the staging texture belongs to the fixture's.
  ComPtr<ID3D11DeviceContext> otherContext;
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              nullptr, nullptr, otherContext.ReleaseAndGetAddressOf()),
            S_OK);
  D3D11_MAPPED_SUBRESOURCE mapped;
  EXPECT_EQ(otherContext->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
  otherContext->Unmap(staging.Get(), 0);  // ignored, as is an Unmap of what is not mapped
  context_->Unmap(staging.Get(), 0);
  // Succeeds only if the two stray Unmap calls before it left the texture's state alone.
  EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  // Must not end a mapping made by the other device's context. The refused Map after it is the
  // proof: had the mapping ended, it would succeed.
  otherContext->Unmap(staging.Get(), 0);
  EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);  // still mapped
  context_->Unmap(staging.Get(), 0);
}

TEST_F(D3D11Test, TexturesAnswerForTheirInterfacesWithOneIdentity) {
  ComPtr<ID3D11Texture2D> texture = NewTexture(kNv12Default);
  for (const IID* iid : {&IID_IUnknown, &IID_ID3D11DeviceChild, &IID_ID3D11Resource, &IID_ID3D11Texture2D}) {
    void* answer = nullptr;
    ASSERT_EQ(texture->QueryInterface(*iid, &answer), S_OK);
    // COM asks for one fixed pointer only for IUnknown; this test asks the same address of all
    // four interfaces.
    EXPECT_EQ(answer, static_cast<IUnknown*>(texture.Get()));
    // The count that Release returns shows that QueryInterface added exactly one reference: once
    // it is given back, only the ComPtr's own is left.
    EXPECT_EQ(static_cast<IUnknown*>(answer)->Release(), 1u);
  }
  // Starts as a non-null pointer, so that a refused QueryInterface has to write the null itself.
  void* answer = &answer;
  EXPECT_EQ(texture->QueryInterface(IID_ID3D11Device, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DSurface9, &answer), E_NOINTERFACE);
  EXPECT_EQ(texture->QueryInterface(IID_ID3D11Resource, nullptr), E_POINTER);
}

TEST_F(D3D11Test, TheDeviceAndItsContextAnswerForTheirLock) {
  ComPtr<ID3D10Multithread> deviceLock;
  ASSERT_EQ(device_->QueryInterface(IID_ID3D10Multithread,
                                    reinterpret_cast<void**>(deviceLock.ReleaseAndGetAddressOf())),
            S_OK);
  ComPtr<ID3D11Multithread> contextLock;
  ASSERT_EQ(context_->QueryInterface(IID_ID3D11Multithread,
                                     reinterpret_cast<void**>(contextLock.ReleaseAndGetAddressOf())),
            S_OK);
  // One protection flag: the device's.
  EXPECT_FALSE(deviceLock->GetMultithreadProtected());
  // SetMultithreadProtected returns the former value. It is FALSE here, and the context then
  // reports TRUE; switching it off through the context is in turn seen through the device.
  EXPECT_FALSE(deviceLock->SetMultithreadProtected(TRUE));
  EXPECT_TRUE(contextLock->GetMultithreadProtected());
  EXPECT_TRUE(contextLock->SetMultithreadProtected(FALSE));
  EXPECT_FALSE(deviceLock->GetMultithreadProtected());
  // Recursive on one thread.
  deviceLock->Enter();
  // The same thread enters a second time through the other interface, then creates and maps a
  // texture. None of this may wait for the thread itself, and each Enter has its own Leave.
  contextLock->Enter();
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(16, 16, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ));
  D3D11_MAPPED_SUBRESOURCE mapped;
  EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  context_->Unmap(staging.Get(), 0);
  contextLock->Leave();
  deviceLock->Leave();

  ComPtr<IUnknown> deviceIdentity;
  ASSERT_EQ(deviceLock->QueryInterface(IID_IUnknown,
                                       reinterpret_cast<void**>(deviceIdentity.ReleaseAndGetAddressOf())),
            S_OK);
  // The lock is another interface of the device object, so asking it for IUnknown must lead back
  // to the device itself.
  EXPECT_EQ(deviceIdentity.Get(), static_cast<IUnknown*>(device_.Get()));
}

TEST_F(D3D11Test, ChildrenKeepTheirDevice) {
  ComPtr<ID3D11Texture2D> texture = NewTexture(kNv12Default);
  ComPtr<ID3D11DeviceContext> context;
  device_->GetImmediateContext(context.ReleaseAndGetAddressOf());
  EXPECT_EQ(context.Get(), context_.Get());
  // A raw pointer on purpose: it holds no reference and serves only to compare addresses later,
  // when it must not influence how long the device lives.
  ID3D11Device* const device = device_.Get();
  ReleaseAll();
  context.Reset();
  // The texture is now the one object the test still holds, so it must be what keeps the device.
  EXPECT_EQ(winapi_d3d_live_objects().devices11, 1u);

  ComPtr<ID3D11Device> owner;
  texture->GetDevice(owner.ReleaseAndGetAddressOf());
  // The texture has to hand back the device that made it, not a new one.
  EXPECT_EQ(owner.Get(), device);
  // The context is fetched before the device and the texture go, so at each moment something still
  // holds the device.
  owner->GetImmediateContext(context.ReleaseAndGetAddressOf());
  owner.Reset();
  texture.Reset();
  EXPECT_EQ(winapi_d3d_live_objects().devices11, 1u);  // the context holds it
  context.Reset();
  // Releasing the context must bring down the device too. If the device and its context held
  // counted references to each other, neither would go and the count would stay above zero.
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);
}

}  // namespace
}  // namespace d3d_test

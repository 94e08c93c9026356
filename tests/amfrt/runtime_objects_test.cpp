// The runtime's factory, contexts, buffers and surfaces, used as the plug-in uses them.
#include <cstring>
#include <string>

#include "runtime_fixture.h"
#include "surface_reader.h"

extern "C" amf::AMF_RESULT AMFInit(amf::amf_uint64 version, amf::AMFFactory** ppFactory);
extern "C" amf::AMF_RESULT AMFQueryVersion(amf::amf_uint64* pVersion);

namespace amfrt_test {
namespace {

using RuntimeObjectsTest = RuntimeTest;

TEST_F(RuntimeObjectsTest, InitServesCallersOfThisMajorVersionUpToTheRuntimes) {
  amf::amf_uint64 runtimeVersion = 0;
  ASSERT_EQ(AMFQueryVersion(&runtimeVersion), amf::AMF_OK);
  // The runtime may be newer than the headers the test is built with, but not older.
  EXPECT_GE(runtimeVersion, amf::AMF_FULL_VERSION);

  struct Case {
    amf::amf_uint64 version;
    amf::AMF_RESULT expected;
  };
  const Case cases[] = {
      {amf::AMF_FULL_VERSION, amf::AMF_OK},
      {amf::MakeFullVersion(1, 0, 0, 0), amf::AMF_OK},
      {runtimeVersion, amf::AMF_OK},
      {runtimeVersion + 1, amf::AMF_NOT_SUPPORTED},
      {amf::MakeFullVersion(2, 0, 0, 0), amf::AMF_NOT_SUPPORTED},
      {amf::MakeFullVersion(0, 9, 0, 0), amf::AMF_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    amf::AMFFactory* factory = nullptr;
    EXPECT_EQ(AMFInit(c.version, &factory), c.expected) << std::hex << c.version;
    // A refused caller gets no factory, so the pointer stays null exactly when the result is not
    // AMF_OK.
    EXPECT_EQ(factory != nullptr, c.expected == amf::AMF_OK);
  }
  EXPECT_EQ(AMFInit(amf::AMF_FULL_VERSION, nullptr), amf::AMF_INVALID_POINTER);
}

TEST_F(RuntimeObjectsTest, FactoryMakesTheFiveDecodersAndNothingElse) {
  auto context = NewContext(Device::Dx11);
  const WCHAR* const known[] = {u"AMFVideoDecoderUVD_H264_AVC", u"AMFVideoDecoderHW_H265_HEVC",
                                u"AMFVideoDecoderHW_H265_MAIN10", u"AMFVideoDecoderHW_AV1",
                                u"AMFVideoDecoderUVD_MPEG2"};
  for (const WCHAR* id : known) {
    AMFPtr<amf::AMFComponent> component;
    EXPECT_EQ(factory_->CreateComponent(context.Get(), id, component.ReleaseAndGetAddressOf()), amf::AMF_OK);
    ASSERT_TRUE(component);
    EXPECT_EQ(component->GetContext(), context.Get());
  }
  // The last name is a known one with a space at its end, so ids have to match in full and not by
  // their beginning.
  const WCHAR* const unknown[] = {u"AMFVideoDecoderHW_VP9", u"", u"AMFVideoDecoderUVD_H264_AVC "};
  for (const WCHAR* id : unknown) {
    // Starts out non-null, so that the null check below proves that the refused call cleared the
    // caller's pointer.
    amf::AMFComponent* component = reinterpret_cast<amf::AMFComponent*>(1);
    EXPECT_EQ(factory_->CreateComponent(context.Get(), id, &component), amf::AMF_NOT_SUPPORTED);
    EXPECT_EQ(component, nullptr);
  }
  amf::AMFComponent* component = nullptr;
  // The two missing arguments have different results: a null context is an invalid argument, a
  // null id an invalid pointer.
  EXPECT_EQ(factory_->CreateComponent(nullptr, u"AMFVideoDecoderHW_AV1", &component), amf::AMF_INVALID_ARG);
  EXPECT_EQ(factory_->CreateComponent(context.Get(), nullptr, &component), amf::AMF_INVALID_POINTER);
  // The known components were released at the end of each round of the first loop, so zero also
  // shows that the refused requests left nothing behind.
  EXPECT_EQ(amfrt_live_objects("component"), 0);
}

// Both pointers are plain and are not released here, and the leak check in TearDown still expects
// no live object.
TEST_F(RuntimeObjectsTest, FactoryGivesItsDiagnosticsObjects) {
  amf::AMFTrace* trace = nullptr;
  amf::AMFDebug* debug = nullptr;
  EXPECT_EQ(factory_->GetTrace(&trace), amf::AMF_OK);
  EXPECT_EQ(factory_->GetDebug(&debug), amf::AMF_OK);
  EXPECT_NE(trace, nullptr);
  EXPECT_NE(debug, nullptr);
}

TEST_F(RuntimeObjectsTest, ContextBindsOneDeviceAndGivesItBackByVersion) {
  auto dx11 = NewDx11Device();
  AMFPtr<amf::AMFContext> context;
  ASSERT_EQ(factory_->CreateContext(context.ReleaseAndGetAddressOf()), amf::AMF_OK);
  // A version that is not a Direct3D 11 one is refused and leaves the context unbound; otherwise
  // the next call would answer that it is already initialised.
  EXPECT_EQ(context->InitDX11(dx11.Get(), amf::AMF_DX9), amf::AMF_NOT_SUPPORTED);
  ASSERT_EQ(context->InitDX11(dx11.Get(), amf::AMF_DX11_0), amf::AMF_OK);
  EXPECT_EQ(context->GetDX11Device(amf::AMF_DX11_0), dx11.Get());
  EXPECT_EQ(context->GetDX9Device(amf::AMF_DX9), nullptr);
  // A bound context takes no second device, neither one of the other kind nor the same one again.
  EXPECT_EQ(context->InitDX9(NewDx9Device().Get()), amf::AMF_ALREADY_INITIALIZED);
  EXPECT_EQ(context->InitDX11(dx11.Get(), amf::AMF_DX11_0), amf::AMF_ALREADY_INITIALIZED);

  // Terminate lets the device go; the context can be bound again.
  EXPECT_EQ(context->Terminate(), amf::AMF_OK);
  EXPECT_EQ(context->GetDX11Device(amf::AMF_DX11_0), nullptr);
  // Binding the other kind of device this time shows that nothing of the first binding remains.
  auto dx9 = NewDx9Device();
  ASSERT_EQ(context->InitDX9(dx9.Get()), amf::AMF_OK);
  EXPECT_EQ(context->GetDX9Device(amf::AMF_DX9), dx9.Get());
  EXPECT_EQ(context->GetDX11Device(amf::AMF_DX11_0), nullptr);
}

TEST_F(RuntimeObjectsTest, ContextWithoutAHostDeviceMakesItsOwnDirect3D9Device) {
  AMFPtr<amf::AMFContext> context;
  ASSERT_EQ(factory_->CreateContext(context.ReleaseAndGetAddressOf()), amf::AMF_OK);
  // A null device is a valid request here: the context then makes a device itself, which
  // GetDX9Device hands back like one given by a caller.
  ASSERT_EQ(context->InitDX9(nullptr), amf::AMF_OK);
  auto* device = static_cast<IDirect3DDevice9*>(context->GetDX9Device(amf::AMF_DX9));
  ASSERT_NE(device, nullptr);
  AMFPtr<amf::AMFSurface> surface;
  ASSERT_EQ(context->AllocSurface(amf::AMF_MEMORY_DX9, amf::AMF_SURFACE_NV12, 64, 32,
                                  surface.ReleaseAndGetAddressOf()),
            amf::AMF_OK);
  // GetDevice adds a reference, as COM getters do, and this pointer releases it. Comparing the
  // result with the context's device proves that the surface was not made on some other one.
  qdx::ComPtr<IDirect3DDevice9> owner;
  auto* native = static_cast<IDirect3DSurface9*>(surface->GetPlaneAt(0)->GetNative());
  ASSERT_EQ(native->GetDevice(owner.ReleaseAndGetAddressOf()), D3D_OK);
  EXPECT_EQ(owner.Get(), device);
}

TEST_F(RuntimeObjectsTest, HostBuffersHoldTheirBytesTimeAndProperties) {
  auto context = NewContext(Device::Dx11);
  AMFPtr<amf::AMFBuffer> buffer;
  ASSERT_EQ(context->AllocBuffer(amf::AMF_MEMORY_HOST, 1000, buffer.ReleaseAndGetAddressOf()), amf::AMF_OK);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->GetSize(), 1000u);
  EXPECT_EQ(buffer->GetMemoryType(), amf::AMF_MEMORY_HOST);
  EXPECT_EQ(buffer->GetDataType(), amf::AMF_DATA_BUFFER);
  auto* bytes = static_cast<uint8_t*>(buffer->GetNative());
  ASSERT_NE(bytes, nullptr);
  // A new buffer is zeroed over its whole size, so leftovers of earlier memory would show here.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 1000), std::string(1000, '\0'));
  std::memset(bytes, 0xA5, 1000);  // all of it is writable

  // Negative and too large for 32 bits, so that a time cut short or kept unsigned on the way would
  // come back changed.
  buffer->SetPts(-1234567890123LL);
  EXPECT_EQ(buffer->GetPts(), -1234567890123LL);
  EXPECT_EQ(buffer->SetProperty(u"Answer", amf::VariantInt64(42)), amf::AMF_OK);
  amf::AMFVariantStruct value{};
  ASSERT_EQ(buffer->GetProperty(u"Answer", &value), amf::AMF_OK);
  EXPECT_EQ(value.int64Value, 42);
  // A name that was never set is reported as not found rather than as an empty value.
  EXPECT_EQ(buffer->GetProperty(u"Question", &value), amf::AMF_NOT_FOUND);

  // Every interface of a buffer leads back to it, with a reference of its own.
  for (const amf::AMFGuid& id : {amf::AMFInterface::IID(), amf::AMFData::IID(), amf::AMFBuffer::IID()}) {
    void* other = nullptr;
    ASSERT_EQ(buffer->QueryInterface(id, &other), amf::AMF_OK);
    EXPECT_EQ(other, static_cast<void*>(buffer.Get()));
    // Gives back the reference that QueryInterface added. Without it the buffer would outlive its
    // pointer and fail the leak check at the end of the test.
    buffer->Release();
  }
  void* surface = nullptr;
  // An interface of another kind of data is refused with a null pointer, and no reference is added
  // that would have to be released.
  EXPECT_EQ(buffer->QueryInterface(amf::AMFSurface::IID(), &surface), amf::AMF_NO_INTERFACE);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(amfrt_live_objects("buffer"), 1);
}

// A property keeps its own copy of a text value: the caller's text is only lent for the call.
// Record values come back as they were set; a type that the runtime does not list is refused.
TEST_F(RuntimeObjectsTest, PropertiesKeepTextOfTheirOwnAndEveryValueType) {
  auto context = NewContext(Device::Dx11);
  std::u16string wide = u"lent text";
  std::string narrow = "lent bytes";
  amf::AMFVariantStruct value{};
  // The value is a tagged union: the type says which member is read, so each value below sets both
  // before it is passed on.
  value.type = amf::AMF_VARIANT_WSTRING;
  value.wstringValue = &wide[0];
  ASSERT_EQ(context->SetProperty(u"Wide", value), amf::AMF_OK);
  value.type = amf::AMF_VARIANT_STRING;
  value.stringValue = &narrow[0];
  ASSERT_EQ(context->SetProperty(u"Narrow", value), amf::AMF_OK);
  value.type = amf::AMF_VARIANT_RECT;
  value.rectValue = {1, 2, 3, 4};
  ASSERT_EQ(context->SetProperty(u"Rect", value), amf::AMF_OK);
  // Both texts are overwritten at the same length. A property that had kept only the caller's
  // pointer would now read a row of x instead of the text it was given.
  wide.assign(wide.size(), u'x');
  narrow.assign(narrow.size(), 'x');

  amf::AMFVariantStruct got{};
  ASSERT_EQ(context->GetProperty(u"Wide", &got), amf::AMF_OK);
  EXPECT_EQ(std::u16string(got.wstringValue), u"lent text");
  ASSERT_EQ(context->GetProperty(u"Narrow", &got), amf::AMF_OK);
  EXPECT_EQ(std::string(got.stringValue), "lent bytes");
  ASSERT_EQ(context->GetProperty(u"Rect", &got), amf::AMF_OK);
  EXPECT_EQ(got.type, amf::AMF_VARIANT_RECT);
  EXPECT_EQ(got.rectValue.bottom, 4);

  // The name already holds a text, but a text value with a null pointer is still refused.
  value.type = amf::AMF_VARIANT_WSTRING;
  value.wstringValue = nullptr;
  EXPECT_EQ(context->SetProperty(u"Wide", value), amf::AMF_INVALID_POINTER);
  // One past the last vector type, as a value that the runtime has no way to copy.
  value.type = amf::AMF_VARIANT_TYPE(amf::AMF_VARIANT_FLOAT_VECTOR4D + 1);
  EXPECT_EQ(context->SetProperty(u"Unknown", value), amf::AMF_INVALID_ARG);
  // The refused value must not leave an entry under its name either.
  EXPECT_FALSE(context->HasProperty(u"Unknown"));
}

TEST_F(RuntimeObjectsTest, BufferRequestsOutsideHostMemoryOrItsLimitAreRefused) {
  auto context = NewContext(Device::Dx9);
  struct Case {
    amf::AMF_MEMORY_TYPE type;
    amf::amf_size size;
    amf::AMF_RESULT expected;
  };
  // The limit is 1 << 30, or 1073741824 bytes, and the fourth case asks for one byte more. The
  // last case asks for the largest size there is: adding anything to it would wrap round to a
  // small number, so it has to be refused before such a sum is used. Zero bytes is a valid
  // request.
  const Case cases[] = {
      {amf::AMF_MEMORY_HOST, 0, amf::AMF_OK},
      {amf::AMF_MEMORY_DX9, 16, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_MEMORY_DX11, 16, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_MEMORY_HOST, (amf::amf_size(1) << 30) + 1, amf::AMF_OUT_OF_MEMORY},
      {amf::AMF_MEMORY_HOST, ~amf::amf_size(0), amf::AMF_OUT_OF_MEMORY},
  };
  for (const Case& c : cases) {
    AMFPtr<amf::AMFBuffer> buffer;
    EXPECT_EQ(context->AllocBuffer(c.type, c.size, buffer.ReleaseAndGetAddressOf()), c.expected) << c.size;
    EXPECT_EQ(bool(buffer), c.expected == amf::AMF_OK);
    if (buffer) {
      // This holds for the buffer of zero bytes too, so callers need not treat an empty buffer
      // apart.
      EXPECT_NE(buffer->GetNative(), nullptr);
    }
  }
  EXPECT_EQ(context->AllocBuffer(amf::AMF_MEMORY_HOST, 1, nullptr), amf::AMF_INVALID_POINTER);
}

struct SurfaceCase {
  Device device;
  amf::AMF_SURFACE_FORMAT format;
  int width;
  int height;
};

// GoogleTest finds this by the type of the parameter and uses it to name the case in its messages.
void PrintTo(const SurfaceCase& c, std::ostream* os) {
  *os << DeviceName(c.device) << (c.format == amf::AMF_SURFACE_P010 ? " P010 " : " NV12 ") << c.width << "x"
      << c.height;
}

// Only the parameter interface is added, because RuntimeTest is a test class already and
// TestWithParam would bring in that base a second time.
class RuntimeSurfaceTest : public RuntimeTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(RuntimeSurfaceTest, SurfaceLivesOnTheContextsDeviceWithTwoPlanes) {
  const SurfaceCase& c = GetParam();
  auto context = NewContext(c.device);
  AMFPtr<amf::AMFSurface> surface;
  ASSERT_EQ(context->AllocSurface(MemoryTypeOf(c.device), c.format, c.width, c.height,
                                  surface.ReleaseAndGetAddressOf()),
            amf::AMF_OK);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->GetMemoryType(), MemoryTypeOf(c.device));
  EXPECT_EQ(surface->GetDataType(), amf::AMF_DATA_SURFACE);
  EXPECT_EQ(surface->GetFormat(), c.format);
  ASSERT_EQ(surface->GetPlanesCount(), 2u);
  amf::AMFPlane* luma = surface->GetPlane(amf::AMF_PLANE_Y);
  amf::AMFPlane* chroma = surface->GetPlane(amf::AMF_PLANE_UV);
  ASSERT_NE(luma, nullptr);
  ASSERT_NE(chroma, nullptr);
  // Looking a plane up by index or by type gives the same object, luma first, and an index past
  // the last plane gives null.
  EXPECT_EQ(surface->GetPlaneAt(0), luma);
  EXPECT_EQ(surface->GetPlaneAt(1), chroma);
  EXPECT_EQ(surface->GetPlaneAt(2), nullptr);
  EXPECT_EQ(luma->GetType(), amf::AMF_PLANE_Y);
  EXPECT_EQ(luma->GetWidth(), c.width);
  EXPECT_EQ(luma->GetHeight(), c.height);
  // Chroma has half the size, rounded up, so that odd pictures keep their last column and row:
  // 33x17 gives 17x9, and 1x1 still gives 1x1.
  EXPECT_EQ(chroma->GetWidth(), (c.width + 1) / 2);
  EXPECT_EQ(chroma->GetHeight(), (c.height + 1) / 2);
  int bytes = c.format == amf::AMF_SURFACE_P010 ? 2 : 1;
  // A lower bound only, since a device may pad its rows. For P010 at width 33 the pitch is at
  // least 66 bytes.
  EXPECT_GE(luma->GetHPitch(), c.width * bytes);

  // The native resource is a real one of the device, rounded up to even sizes, and the
  // plane does not add a reference for the caller.
  void* native = luma->GetNative();
  ASSERT_NE(native, nullptr);
  // Adding one and clearing the lowest bit rounds up to even: 33x17 becomes 34x18, 1x1 becomes
  // 2x2, and 1920x1080 stays as it is. The planes above still report the size that was asked for.
  UINT evenWidth = (c.width + 1) & ~1, evenHeight = (c.height + 1) & ~1;
  if (c.device == Device::Dx9) {
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(static_cast<IDirect3DSurface9*>(native)->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, evenWidth);
    EXPECT_EQ(desc.Height, evenHeight);
    EXPECT_EQ(desc.Format,
              static_cast<D3DFORMAT>(c.format == amf::AMF_SURFACE_P010 ? MAKEFOURCC('P', '0', '1', '0')
                                                                       : MAKEFOURCC('N', 'V', '1', '2')));
  } else {
    D3D11_TEXTURE2D_DESC desc{};
    static_cast<ID3D11Texture2D*>(native)->GetDesc(&desc);
    EXPECT_EQ(desc.Width, evenWidth);
    EXPECT_EQ(desc.Height, evenHeight);
    EXPECT_EQ(desc.Format, c.format == amf::AMF_SURFACE_P010 ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12);
  }

  // A plane keeps its surface alive through the surface's own count.
  amf::AMFPlane* kept = surface->GetPlane(amf::AMF_PLANE_Y);
  // Acquired before the surface pointer is reset, since until then the plane pointer is borrowed
  // and would not survive the surface. The last Release on the plane is then what frees the
  // surface.
  kept->Acquire();
  surface.Reset();
  EXPECT_EQ(amfrt_live_objects("surface"), 1);
  kept->Release();
  EXPECT_EQ(amfrt_live_objects("surface"), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuntimeSurfaceTest,
                         ::testing::Values(SurfaceCase{Device::Dx9, amf::AMF_SURFACE_NV12, 176, 144},
                                           SurfaceCase{Device::Dx9, amf::AMF_SURFACE_P010, 64, 48},
                                           SurfaceCase{Device::Dx11, amf::AMF_SURFACE_NV12, 1920, 1080},
                                           SurfaceCase{Device::Dx11, amf::AMF_SURFACE_P010, 33, 17},
                                           SurfaceCase{Device::Dx9, amf::AMF_SURFACE_NV12, 1, 1}),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                           // The suffix may hold only letters, digits and underscores, and has to
                           // differ between cases. The fourth case becomes Dx11P010_33x17.
                           const SurfaceCase& c = info.param;
                           return std::string(DeviceName(c.device)) +
                                  (c.format == amf::AMF_SURFACE_P010 ? "P010_" : "NV12_") +
                                  std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

TEST_F(RuntimeObjectsTest, SurfaceRequestsThatNoDeviceCanHoldAreRefused) {
  auto context = NewContext(Device::Dx11);
  struct Case {
    amf::AMF_MEMORY_TYPE type;
    amf::AMF_SURFACE_FORMAT format;
    int width, height;
    amf::AMF_RESULT expected;
  };
  // Each case breaks one condition. The context is bound to Direct3D 11, so Direct3D 9 and host
  // memory are refused as unsupported, as is an unknown format. Sizes have to be positive, and
  // 16385 is one past the largest texture side of Direct3D 11, which is 16384.
  const Case cases[] = {
      {amf::AMF_MEMORY_DX9, amf::AMF_SURFACE_NV12, 64, 64, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_MEMORY_HOST, amf::AMF_SURFACE_NV12, 64, 64, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_UNKNOWN, 64, 64, amf::AMF_NOT_SUPPORTED},
      {amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 0, 64, amf::AMF_INVALID_ARG},
      {amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 64, -2, amf::AMF_INVALID_ARG},
      {amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_P010, 16385, 64, amf::AMF_INVALID_ARG},
  };
  for (const Case& c : cases) {
    AMFPtr<amf::AMFSurface> surface;
    EXPECT_EQ(context->AllocSurface(c.type, c.format, c.width, c.height, surface.ReleaseAndGetAddressOf()),
              c.expected);
    EXPECT_FALSE(surface);
  }
  // The same kind of request on a context without a device gets a result of its own, so a caller
  // can tell a missing InitDX11 from a bad request.
  AMFPtr<amf::AMFContext> unbound;
  ASSERT_EQ(factory_->CreateContext(unbound.ReleaseAndGetAddressOf()), amf::AMF_OK);
  AMFPtr<amf::AMFSurface> surface;
  EXPECT_EQ(unbound->AllocSurface(amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 64, 64,
                                  surface.ReleaseAndGetAddressOf()),
            amf::AMF_NOT_INITIALIZED);
}

TEST_F(RuntimeObjectsTest, SurfacesOutliveTheirContextsTermination) {
  auto context = NewContext(Device::Dx11);
  AMFPtr<amf::AMFSurface> surface;
  ASSERT_EQ(context->AllocSurface(amf::AMF_MEMORY_DX11, amf::AMF_SURFACE_NV12, 32, 32,
                                  surface.ReleaseAndGetAddressOf()),
            amf::AMF_OK);
  // Both the device binding and the test's last reference to the context are gone before the
  // surface is read, so the surface has to keep alive by itself whatever reading it needs.
  EXPECT_EQ(context->Terminate(), amf::AMF_OK);
  context.Reset();
  qdxplay::Picture picture = ReadSurface(surface.Get());
  EXPECT_EQ(picture.width, 32);
  // A surface that nothing was written to reads as zeros: 32 * 32 luma bytes and half as many for
  // chroma, 1536 in all.
  EXPECT_EQ(Md5Hex(picture.bytes), Md5Hex(std::vector<uint8_t>(32 * 32 * 3 / 2, 0)));
}

TEST_F(RuntimeObjectsTest, EveryKindOfObjectIsCountedWhileItLives) {
  auto context = NewContext(Device::Dx11);
  auto component = NewComponent(context.Get(), u"AMFVideoDecoderUVD_MPEG2");
  auto buffer = NewBuffer(context.Get(), {1, 2, 3});
  AMFPtr<amf::AMFCaps> caps;
  ASSERT_EQ(component->GetCaps(caps.ReleaseAndGetAddressOf()), amf::AMF_OK);
  EXPECT_EQ(amfrt_live_objects("context"), 1);
  EXPECT_EQ(amfrt_live_objects("component"), 1);
  EXPECT_EQ(amfrt_live_objects("buffer"), 1);
  EXPECT_EQ(amfrt_live_objects("caps"), 1);
  // A null name counts all kinds together, here one object of each of the four.
  EXPECT_EQ(amfrt_live_objects(nullptr), 4);
  // Planes have no count of their own, as they live with their surface. A name that is not counted
  // gives -1, which differs from a known kind with no objects.
  EXPECT_EQ(amfrt_live_objects("plane"), -1);
  // Releasing the component first leaves the test's pointer as the next to go. The buffer and the
  // caps are still held when the context's count reaches zero, so neither of them keeps the
  // context alive.
  component.Reset();
  // The component kept its own reference on the context; both go now.
  context.Reset();
  EXPECT_EQ(amfrt_live_objects("context"), 0);
}

}  // namespace
}  // namespace amfrt_test

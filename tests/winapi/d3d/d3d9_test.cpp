// The software Direct3D 9: device creation, off-screen plain surfaces, LockRect and StretchRect.
#include <gtest/gtest.h>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

// A version one below the expected one must give null, and the live object count must still be
// zero, so a refused call may not leave a half-made object behind.
TEST(Direct3DCreate9, RefusesAnotherSdkVersion) {
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION - 1), nullptr);
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);
}

// One call to CreateDevice and its result. With withParams false the call gets a null parameter
// pointer, which a row of plain values could not otherwise express.
struct CreateDeviceCase {
  const char* name;
  UINT adapter;
  D3DDEVTYPE type;
  DWORD flags;
  bool withParams;
  HRESULT expected;
};

class D3D9CreateDeviceTest : public D3D9Test, public ::testing::WithParamInterface<CreateDeviceCase> {};

// Each row changes one thing about a call that would otherwise succeed, so a failure names the
// argument that was misjudged. The output pointer is checked as well as the result: a device on
// success, null on refusal.
TEST_P(D3D9CreateDeviceTest, AcceptsOnlyWhatWindowsAccepts) {
  const CreateDeviceCase& c = GetParam();
  D3DPRESENT_PARAMETERS params = {};
  params.Windowed = TRUE;
  IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(&params);  // must be overwritten
  EXPECT_EQ(
      direct3d_->CreateDevice(c.adapter, c.type, nullptr, c.flags, c.withParams ? &params : nullptr, &device),
      c.expected);
  // A device made here belongs to the test, not to the fixture. It has to be released by hand, or
  // the live object count in TearDown would not reach zero. The ASSERT stops the test before
  // Release is called through a null pointer.
  if (c.expected == D3D_OK) {
    ASSERT_NE(device, nullptr);
    device->Release();
  } else {
    EXPECT_EQ(device, nullptr);
  }
}

// Exactly one vertex processing flag has to be set: none is refused, and so are software and mixed
// together, while flags such as D3DCREATE_MULTITHREADED do not count towards it. Only adapter 0
// exists, so adapter 1 is an invalid call. The reference device is the one row that expects
// D3DERR_NOTAVAILABLE, so the two kinds of refusal must be kept apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D9CreateDeviceTest,
    ::testing::Values(CreateDeviceCase{"software_vertices", 0, D3DDEVTYPE_HAL,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, true, D3D_OK},
                      CreateDeviceCase{"hardware_multithreaded", 0, D3DDEVTYPE_HAL,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED |
                                           D3DCREATE_FPU_PRESERVE,
                                       true, D3D_OK},
                      CreateDeviceCase{"no_vertex_processing", 0, D3DDEVTYPE_HAL, D3DCREATE_MULTITHREADED,
                                       true, D3DERR_INVALIDCALL},
                      CreateDeviceCase{"two_vertex_processings", 0, D3DDEVTYPE_HAL,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING,
                                       true, D3DERR_INVALIDCALL},
                      CreateDeviceCase{"second_adapter", 1, D3DDEVTYPE_HAL,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, true, D3DERR_INVALIDCALL},
                      CreateDeviceCase{"no_parameters", 0, D3DDEVTYPE_HAL,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, false, D3DERR_INVALIDCALL},
                      CreateDeviceCase{"reference_device", 0, D3DDEVTYPE_REF,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, true, D3DERR_NOTAVAILABLE}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments of one CreateOffscreenPlainSurface call and its result. On success the same values
// serve again as the expected description of the surface.
struct CreateSurfaceCase {
  const char* name;
  UINT width;
  UINT height;
  D3DFORMAT format;
  D3DPOOL pool;
  HRESULT expected;
};

class D3D9CreateSurfaceTest : public D3D9Test, public ::testing::WithParamInterface<CreateSurfaceCase> {};

// A refused call must clear the output pointer, and an accepted one must give a surface whose
// description repeats the request. The ASSERT on the result guards the rest: if a call that should
// succeed failed, going on would call GetDesc on a surface that was never made.
TEST_P(D3D9CreateSurfaceTest, MakesTheSurfaceAskedForOrRefuses) {
  const CreateSurfaceCase& c = GetParam();
  IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(this);  // must be overwritten
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(c.width, c.height, c.format, c.pool, &surface, nullptr),
            c.expected);
  if (c.expected != D3D_OK) {
    EXPECT_EQ(surface, nullptr);
    return;
  }
  // Besides the values asked for, the description must show a plain surface: no usage bits and no
  // multisampling, neither of which the caller can ask for in this call.
  D3DSURFACE_DESC desc;
  ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, c.format);
  EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
  EXPECT_EQ(desc.Usage, 0u);
  EXPECT_EQ(desc.Pool, c.pool);
  EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(desc.MultiSampleQuality, 0u);
  EXPECT_EQ(desc.Width, c.width);
  EXPECT_EQ(desc.Height, c.height);
  // The surface came through a raw pointer, so its one reference is dropped here. It would
  // otherwise keep itself and its device alive past TearDown.
  surface->Release();
}

// NV12 and P010 share one chroma sample pair among 2x2 pixels, so odd sizes such as 15x16 or 16x15
// are refused, while 64x2 passes with a single row of chroma. The width limit lies at 16384: 16386
// is even too, so only its size can be the reason for refusal. Of the pools, default, system
// memory and scratch are accepted and managed is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, D3D9CreateSurfaceTest,
    ::testing::Values(
        CreateSurfaceCase{"nv12", 1920, 1080, kNv12Format, D3DPOOL_DEFAULT, D3D_OK},
        CreateSurfaceCase{"p010", 64, 2, kP010Format, D3DPOOL_DEFAULT, D3D_OK},
        CreateSurfaceCase{"system_memory", 16, 16, kNv12Format, D3DPOOL_SYSTEMMEM, D3D_OK},
        CreateSurfaceCase{"scratch", 16, 16, kP010Format, D3DPOOL_SCRATCH, D3D_OK},
        CreateSurfaceCase{"largest", 16384, 2, kNv12Format, D3DPOOL_DEFAULT, D3D_OK},
        CreateSurfaceCase{"managed_pool", 16, 16, kNv12Format, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        CreateSurfaceCase{"odd_width", 15, 16, kNv12Format, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        CreateSurfaceCase{"odd_height", 16, 15, kP010Format, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        CreateSurfaceCase{"zero_size", 0, 16, kNv12Format, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        CreateSurfaceCase{"too_wide", 16386, 16, kNv12Format, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL},
        CreateSurfaceCase{"rgb_format", 16, 16, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DERR_INVALIDCALL}),
    [](const auto& info) { return std::string(info.param.name); });

// The first call is valid but for the address of a shared handle: its presence alone causes the
// refusal, even though the handle itself is null. The second has nowhere to put the surface and
// must fail without writing through the null pointer.
TEST_F(D3D9Test, CreateOffscreenPlainSurfaceRefusesSharedHandlesAndNullOutput) {
  HANDLE shared = nullptr;
  IDirect3DSurface9* surface = nullptr;
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(16, 16, kNv12Format, D3DPOOL_DEFAULT, &surface, &shared),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(device_->CreateOffscreenPlainSurface(16, 16, kNv12Format, D3DPOOL_DEFAULT, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

class D3D9FormatTest : public D3D9Test, public ::testing::WithParamInterface<D3DFORMAT> {};

// Checks the pixels first, then the addresses. A picture written through one lock must come back
// through another, and a partial lock must point into the same memory as a full one.
TEST_P(D3D9FormatTest, LockRectKeepsWhatWasWrittenAndPointsAtTheRectangle) {
  const PixelFormat format = FormatOf(GetParam());
  ComPtr<IDirect3DSurface9> surface = NewSurface(40, 10, GetParam());
  const Picture written = Picture::Pattern(40, 10, format, 1);
  Fill(surface.Get(), written);
  EXPECT_TRUE(SamePicture(ReadBack(surface.Get()), written));

  // A pitch may be larger than a row, since rows can be padded, but never smaller. The values in
  // whole are kept after the unlock as the base for the partial lock below, so the surface memory
  // must stay in place between locks.
  D3DLOCKED_RECT whole;
  ASSERT_EQ(surface->LockRect(&whole, nullptr, 0), D3D_OK);
  EXPECT_GE(static_cast<size_t>(whole.Pitch), written.rowBytes());
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);

  // The rectangle starts at column 6 of row 4, so its first byte lies 4 pitches plus 6 pixels
  // after the start: 6 bytes into the row at one byte a pixel, 12 at two. The pitch stays that of
  // the whole surface, not of the 6 pixel wide rectangle.
  const RECT rect = {6, 4, 12, 8};
  D3DLOCKED_RECT part;
  ASSERT_EQ(surface->LockRect(&part, &rect, 0), D3D_OK);
  EXPECT_EQ(part.Pitch, whole.Pitch);
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits),
            static_cast<uint8_t*>(whole.pBits) + 4 * whole.Pitch + 6 * format.bytesPerPixel);
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
}

// Null rectangles stand for the whole of both surfaces. The destination is filled with another
// pattern beforehand, so that leftovers can be told from copied pixels.
TEST_P(D3D9FormatTest, StretchRectCopiesAWholeSurface) {
  ComPtr<IDirect3DSurface9> source = NewSurface(64, 36, GetParam());
  ComPtr<IDirect3DSurface9> destination = NewSurface(64, 36, GetParam());
  const Picture picture = Picture::Pattern(64, 36, FormatOf(GetParam()), 2);
  Fill(source.Get(), picture);
  Fill(destination.Get(), Picture::Pattern(64, 36, FormatOf(GetParam()), 3));
  ASSERT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), picture));
}

INSTANTIATE_TEST_SUITE_P(Formats, D3D9FormatTest, ::testing::Values(kNv12Format, kP010Format),
                         [](const auto& info) { return info.param == kNv12Format ? "nv12" : "p010"; });

// Runs every copy geometry in both formats, which makes 2 x 7 = 14 tests.
class D3D9RegionTest : public D3D9Test,
                       public ::testing::WithParamInterface<std::tuple<D3DFORMAT, CopyGeometry>> {};

// The expected picture is worked out in memory with Picture::Copy and compared with what
// StretchRect left in the surface. Comparing the whole destination, not just the rectangle, also
// catches writes outside it.
TEST_P(D3D9RegionTest, StretchRectCopiesTheRectangleAndLeavesTheRest) {
  const auto& [d3dFormat, c] = GetParam();
  const PixelFormat format = FormatOf(d3dFormat);
  ComPtr<IDirect3DSurface9> source = NewSurface(c.sourceWidth, c.sourceHeight, d3dFormat);
  ComPtr<IDirect3DSurface9> destination = NewSurface(c.destinationWidth, c.destinationHeight, d3dFormat);
  const Picture sourcePicture = Picture::Pattern(c.sourceWidth, c.sourceHeight, format, 4);
  // Starts as the old content of the destination. It must be written to the surface before Copy
  // changes it, or the surface would hold the answer before StretchRect had run.
  Picture expected = Picture::Pattern(c.destinationWidth, c.destinationHeight, format, 5);
  Fill(source.Get(), sourcePicture);
  Fill(destination.Get(), expected);

  const RECT from = {LONG(c.left), LONG(c.top), LONG(c.right), LONG(c.bottom)};
  // The target takes its size from the source rectangle, so nothing is scaled. For
  // inner_rectangle_moved, 2,4 to 18,20 placed at 40,10 gives 40,10 to 56,26.
  const RECT to = {LONG(c.x), LONG(c.y), LONG(c.x + c.right - c.left), LONG(c.y + c.bottom - c.top)};
  ASSERT_EQ(device_->StretchRect(source.Get(), &from, destination.Get(), &to, D3DTEXF_POINT), D3D_OK);
  expected.Copy(sourcePicture, c.left, c.top, c.right, c.bottom, c.x, c.y);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), expected));
  // The source has to come through the copy unchanged.
  EXPECT_TRUE(SamePicture(ReadBack(source.Get()), sourcePicture));
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9RegionTest,
                         ::testing::Combine(::testing::Values(kNv12Format, kP010Format),
                                            ::testing::ValuesIn(kCopyGeometries)),
                         [](const auto& info) {
                           // The format prefix keeps the names apart, since each geometry appears
                           // once for each format and test names must be unique.
                           return std::string(std::get<0>(info.param) == kNv12Format ? "nv12_" : "p010_") +
                                  std::get<1>(info.param).name;
                         });

// Rectangles that StretchRect refuses on two 64x36 surfaces.
struct BadRectsCase {
  const char* name;
  // Both rectangles have the same size in every case but "stretched", so a difference in size
  // cannot be the reason for the other refusals.
  RECT from;
  RECT to;
};

class D3D9BadRectsTest : public D3D9Test, public ::testing::WithParamInterface<BadRectsCase> {};

// The error code alone is not enough: the destination must still hold its old pattern, so the
// rectangles have to be checked before the first row is written.
TEST_P(D3D9BadRectsTest, StretchRectRefusesAndCopiesNothing) {
  const BadRectsCase& c = GetParam();
  ComPtr<IDirect3DSurface9> source = NewSurface(64, 36, kNv12Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(64, 36, kNv12Format);
  const Picture before = Picture::Pattern(64, 36, kNv12, 6);
  Fill(source.Get(), Picture::Pattern(64, 36, kNv12, 7));
  Fill(destination.Get(), before);
  EXPECT_EQ(device_->StretchRect(source.Get(), &c.from, destination.Get(), &c.to, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), before));
}

// The surfaces end at 64,36. A right edge of 66 passes the width, and 36 rows starting at row 2
// end at 38, past the height. The empty rectangle runs from 8 to 8 and the inverted one from 16
// back to 8. In the last case the size of 8x8 is fine, but a left edge of 1 would split a pair of
// pixels that share their chroma.
INSTANTIATE_TEST_SUITE_P(Cases, D3D9BadRectsTest,
                         ::testing::Values(BadRectsCase{"source_too_wide", {0, 0, 66, 36}, {0, 0, 66, 36}},
                                           BadRectsCase{
                                               "destination_too_tall", {0, 0, 64, 36}, {0, 2, 64, 38}},
                                           BadRectsCase{"negative_origin", {-2, 0, 62, 36}, {0, 0, 64, 36}},
                                           BadRectsCase{"stretched", {0, 0, 32, 18}, {0, 0, 64, 36}},
                                           BadRectsCase{"empty", {8, 8, 8, 16}, {8, 8, 8, 16}},
                                           BadRectsCase{"inverted", {16, 0, 8, 8}, {16, 0, 8, 8}},
                                           BadRectsCase{"odd_chroma_position", {1, 0, 9, 8}, {1, 0, 9, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each call has one reason to fail, in this order: different formats, one surface as both source
// and destination, a system memory source for a default pool destination, a source from another
// device, and a null source.
TEST_F(D3D9Test, StretchRectRefusesSurfacesItCannotCopyBetween) {
  ComPtr<IDirect3DSurface9> nv12 = NewSurface(16, 16, kNv12Format);
  ComPtr<IDirect3DSurface9> p010 = NewSurface(16, 16, kP010Format);
  ComPtr<IDirect3DSurface9> systemMemory = NewSurface(16, 16, kNv12Format, D3DPOOL_SYSTEMMEM);
  ComPtr<IDirect3DDevice9> otherDevice = NewDevice();
  // Made by hand because NewSurface uses the fixture's own device. Like the other local pointers
  // it is released when the test body ends, before TearDown counts the live objects.
  ComPtr<IDirect3DSurface9> foreign;
  ASSERT_EQ(otherDevice->CreateOffscreenPlainSurface(16, 16, kNv12Format, D3DPOOL_DEFAULT,
                                                     foreign.ReleaseAndGetAddressOf(), nullptr),
            D3D_OK);
  EXPECT_EQ(device_->StretchRect(nv12.Get(), nullptr, p010.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(nv12.Get(), nullptr, nv12.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(systemMemory.Get(), nullptr, nv12.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(foreign.Get(), nullptr, nv12.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(nullptr, nullptr, nv12.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
}

// Follows one surface through its lock states. Unlocking without a lock fails, and a second lock
// fails without ending the first, which is why the UnlockRect further down still succeeds.
TEST_F(D3D9Test, LockedSurfacesAreNeitherLockedAgainNorCopied) {
  ComPtr<IDirect3DSurface9> source = NewSurface(16, 16, kNv12Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(16, 16, kNv12Format);
  EXPECT_EQ(source->UnlockRect(), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(source->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  // A locked surface is refused in either role, as source and as destination. The same copy
  // succeeds after the unlock, which shows that the lock was the only obstacle.
  EXPECT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(destination.Get(), nullptr, source.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(source->UnlockRect(), D3D_OK);
  EXPECT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
}

TEST_F(D3D9Test, LockRectRefusesRectanglesOutsideOrMisaligned) {
  ComPtr<IDirect3DSurface9> surface = NewSurface(16, 16, kP010Format);
  // The surface is 16x16. The first three rectangles leave it: at the right, at the bottom and at
  // the left. The fourth is empty, from column 4 to 4. The last two break the 2x2 chroma grid, one
  // with a top of 1 and the other with a height of 3 - 2 = 1.
  const RECT bad[] = {{0, 0, 18, 16}, {0, 0, 16, 18}, {-2, 0, 4, 4},
                      {4, 4, 4, 8},   {0, 1, 4, 5},   {2, 2, 4, 3}};
  for (const RECT& rect : bad) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, &rect, 0), D3DERR_INVALIDCALL)
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
  EXPECT_EQ(surface->LockRect(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);  // none of them locked it
}

// The surface holds a reference to its device and the device one to its Direct3D object, so the
// last surface keeps the whole chain alive and its release must free all three.
TEST_F(D3D9Test, SurfacesKeepTheirDeviceAndTheDeviceItsDirect3D) {
  ComPtr<IDirect3DSurface9> surface = NewSurface(16, 16, kNv12Format);
  // Kept only to compare addresses later. It owns no reference, so it must not be used to keep the
  // device alive.
  IDirect3DDevice9* const device = device_.Get();
  // Drops the fixture's references early. TearDown calls ReleaseAll again, so it has to work on
  // pointers that are already empty.
  ReleaseAll();
  EXPECT_EQ(winapi_d3d_live_objects().devices9, 1u);
  EXPECT_EQ(winapi_d3d_live_objects().direct3d9, 1u);

  ComPtr<IDirect3DDevice9> owner;
  ASSERT_EQ(surface->GetDevice(owner.ReleaseAndGetAddressOf()), D3D_OK);
  EXPECT_EQ(owner.Get(), device);
  ComPtr<IDirect3D9> direct3d;
  ASSERT_EQ(owner->GetDirect3D(direct3d.ReleaseAndGetAddressOf()), D3D_OK);
  // GetDevice and GetDirect3D each handed out a reference of their own. Both must go before the
  // final check, or they would hold the chain themselves.
  owner.Reset();
  direct3d.Reset();
  EXPECT_EQ(winapi_d3d_live_objects().surfaces9, 1u);
  surface.Reset();
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);
}

// NewSurface returns a surface with a count of 1, so AddRef reports 2 and Release reports 1 again.
// The two calls cancel out and leave the last reference to the ComPtr.
TEST_F(D3D9Test, ReferenceCountsAreThoseOfCom) {
  ComPtr<IDirect3DSurface9> surface = NewSurface(16, 16, kNv12Format);
  EXPECT_EQ(surface->AddRef(), 2u);
  EXPECT_EQ(surface->Release(), 1u);
  EXPECT_EQ(surface->GetType(), D3DRTYPE_SURFACE);
}

TEST_F(D3D9Test, QueryInterfaceAnswersForTheInterfacesOfEachObject) {
  ComPtr<IDirect3DSurface9> surface = NewSurface(16, 16, kNv12Format);
  // The surface interface derives from the other two, so all three answers must be the same
  // address. Each success adds a reference, and a count of 1 after Release proves that it was
  // exactly one.
  for (const IID* iid : {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DSurface9}) {
    void* answer = nullptr;
    ASSERT_EQ(surface->QueryInterface(*iid, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<IUnknown*>(surface.Get()));
    EXPECT_EQ(static_cast<IUnknown*>(answer)->Release(), 1u);
  }
  // Starts as a non-null address, so the null afterwards shows that a failed query clears its
  // output.
  void* answer = &answer;
  EXPECT_EQ(surface->QueryInterface(IID_IDirect3DDevice9, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  // The interface is one the surface has, so only the missing output pointer can be the reason for
  // the error.
  EXPECT_EQ(surface->QueryInterface(IID_IDirect3DSurface9, nullptr), E_POINTER);

  ComPtr<IDirect3DDevice9> device;
  ASSERT_EQ(device_->QueryInterface(IID_IDirect3DDevice9,
                                    reinterpret_cast<void**>(device.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(device.Get(), device_.Get());
  EXPECT_EQ(device_->QueryInterface(IID_IDirect3DSurface9, &answer), E_NOINTERFACE);
  ComPtr<IDirect3D9> direct3d;
  EXPECT_EQ(
      direct3d_->QueryInterface(IID_IDirect3D9, reinterpret_cast<void**>(direct3d.ReleaseAndGetAddressOf())),
      S_OK);
  EXPECT_EQ(direct3d_->QueryInterface(IID_IDirect3DDevice9, &answer), E_NOINTERFACE);
}

}  // namespace
}  // namespace d3d_test

// Scripted failures: the chosen call, and only that one, fails with the chosen result and
// leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

// The cast is needed because the literal does not fit a signed 32-bit HRESULT; its top bit makes
// it a failure code.
constexpr HRESULT kScripted = static_cast<HRESULT>(0x887A0005);  // DXGI_ERROR_DEVICE_REMOVED

// Devices and surfaces of both APIs to make the scripted calls on.
struct Devices {
  ComPtr<IDirect3D9> direct3d9;
  ComPtr<IDirect3DDevice9> device9;
  // Both are 16x16 NV12, so StretchRect copies without scaling. LockRect uses surfaceA alone and
  // has to leave it unlocked for the next call.
  ComPtr<IDirect3DSurface9> surfaceA, surfaceB;
  ComPtr<ID3D11Device> device11;
  ComPtr<ID3D11DeviceContext> context11;
  // Created with CPU read access, which Map needs for D3D11_MAP_READ.
  ComPtr<ID3D11Texture2D> staging;
};

// One scripted call: `call` tells the fault control which one to fail, `invoke` makes it, and
// `name` ends up in the test's name.
struct FaultCase {
  const char* name;
  WinapiD3DCall call;
  // Makes the call once and gives back whatever it got (unlocks, unmaps, releases).
  std::function<HRESULT(Devices&)> invoke;
};

// The local pointer releases the new device on return, so a successful call leaves the live object
// count as it was. The creating functions below work the same way, which lets the test compare
// counts after several calls.
HRESULT CreateDevice9(Devices& d) {
  D3DPRESENT_PARAMETERS params = {};
  params.Windowed = TRUE;
  ComPtr<IDirect3DDevice9> device;
  return d.direct3d9->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                   device.ReleaseAndGetAddressOf());
}

HRESULT CreateSurface9(Devices& d) {
  ComPtr<IDirect3DSurface9> surface;
  return d.device9->CreateOffscreenPlainSurface(16, 16, kNv12Format, D3DPOOL_DEFAULT,
                                                surface.ReleaseAndGetAddressOf(), nullptr);
}

HRESULT StretchRect(Devices& d) {
  return d.device9->StretchRect(d.surfaceA.Get(), nullptr, d.surfaceB.Get(), nullptr, D3DTEXF_POINT);
}

HRESULT LockRect(Devices& d) {
  D3DLOCKED_RECT locked;
  const HRESULT hr = d.surfaceA->LockRect(&locked, nullptr, 0);
  // Unlocks after a failed lock too, because the result shows whether the surface was locked:
  // D3D_OK after a success, D3DERR_INVALIDCALL when there was nothing to unlock.
  const HRESULT unlocked = d.surfaceA->UnlockRect();
  EXPECT_EQ(unlocked, SUCCEEDED(hr) ? D3D_OK : D3DERR_INVALIDCALL) << "a failed lock must not lock";
  return hr;
}

// Needs none of the prepared objects; the unnamed parameter is there to fit FaultCase::invoke. No
// context is requested, so the device is the only object to give back.
HRESULT CreateDevice11(Devices&) {
  ComPtr<ID3D11Device> device;
  return D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                           device.ReleaseAndGetAddressOf(), nullptr, nullptr);
}

HRESULT CreateTexture2D(Devices& d) {
  const D3D11_TEXTURE2D_DESC desc = Desc(16, 16, DXGI_FORMAT_NV12);
  ComPtr<ID3D11Texture2D> texture;
  return d.device11->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf());
}

HRESULT Map(Devices& d) {
  D3D11_MAPPED_SUBRESOURCE mapped;
  const HRESULT hr = d.context11->Map(d.staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
  // Unmap returns nothing, so unlike in LockRect there is no result to check here; the HRESULT of
  // Map alone goes back to the test.
  d.context11->Unmap(d.staging.Get(), 0);
  return hr;
}

// Prepares every object the cases need, whichever call is under test, before any fault is
// scripted, so the creations in SetUp do not count towards the scripted call number.
class ScriptedFaultTest : public LeakCheckedTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    // Direct3DCreate9 returns a reference that the caller owns, so it is adopted.
    d_.direct3d9 = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = TRUE;
    ASSERT_EQ(d_.direct3d9->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                         d_.device9.ReleaseAndGetAddressOf()),
              D3D_OK);
    for (ComPtr<IDirect3DSurface9>* surface : {&d_.surfaceA, &d_.surfaceB})
      ASSERT_EQ(d_.device9->CreateOffscreenPlainSurface(16, 16, kNv12Format, D3DPOOL_DEFAULT,
                                                        surface->ReleaseAndGetAddressOf(), nullptr),
                D3D_OK);
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                d_.device11.ReleaseAndGetAddressOf(), nullptr,
                                d_.context11.ReleaseAndGetAddressOf()),
              S_OK);
    const D3D11_TEXTURE2D_DESC desc =
        Desc(16, 16, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ);
    ASSERT_EQ(d_.device11->CreateTexture2D(&desc, nullptr, d_.staging.ReleaseAndGetAddressOf()), S_OK);
    // Taken last, so that it includes the fixture's own devices, surfaces and texture. What a call
    // under test leaves behind then shows as a difference from this number.
    baseline_ = winapi_d3d_live_object_count();
  }
  // Assigning an empty Devices drops all the held references at once, as the leak check in
  // TearDown requires.
  void ReleaseAll() override { d_ = Devices{}; }

  Devices d_;
  unsigned baseline_ = 0;
};

TEST_P(ScriptedFaultTest, OnlyTheNthCallFailsAndLeavesNothing) {
  const FaultCase& c = GetParam();
  // Scripts the second call from here: the first invoke succeeds, the second returns kScripted,
  // and the third and fourth succeed because the script is used up.
  winapi_d3d_fail_call(c.call, 2, kScripted);
  EXPECT_TRUE(SUCCEEDED(c.invoke(d_)));
  EXPECT_EQ(c.invoke(d_), kScripted);
  // Counted straight after the failure, so an object left by the failed creation is not confused
  // with the effects of later calls.
  EXPECT_EQ(winapi_d3d_live_object_count(), baseline_);
  EXPECT_TRUE(SUCCEEDED(c.invoke(d_)));
  EXPECT_TRUE(SUCCEEDED(c.invoke(d_))) << "a script fires once";

  // This script would hit the very next call. Clearing it first must let that call succeed, which
  // shows that pending scripts are dropped.
  winapi_d3d_fail_call(c.call, 1, kScripted);
  winapi_d3d_clear_faults();
  EXPECT_TRUE(SUCCEEDED(c.invoke(d_)));
  EXPECT_EQ(winapi_d3d_live_object_count(), baseline_);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptedFaultTest,
    ::testing::Values(FaultCase{"create_device9", WINAPI_D3D_CREATE_DEVICE9, CreateDevice9},
                      FaultCase{"create_surface9", WINAPI_D3D_CREATE_SURFACE9, CreateSurface9},
                      FaultCase{"stretch_rect", WINAPI_D3D_STRETCH_RECT, StretchRect},
                      FaultCase{"lock_rect", WINAPI_D3D_LOCK_RECT, LockRect},
                      FaultCase{"create_device11", WINAPI_D3D_CREATE_DEVICE11, CreateDevice11},
                      FaultCase{"create_texture2d", WINAPI_D3D_CREATE_TEXTURE2D, CreateTexture2D},
                      FaultCase{"map", WINAPI_D3D_MAP, Map}),
    [](const auto& info) { return std::string(info.param.name); });

// The two surfaces hold different seeds, so a copy made in spite of the reported failure would
// replace the pattern of seed 1 and show in the comparison.
TEST_F(D3D9Test, AScriptedStretchRectCopiesNothing) {
  ComPtr<IDirect3DSurface9> source = NewSurface(16, 16, kNv12Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(16, 16, kNv12Format);
  const Picture before = Picture::Pattern(16, 16, kNv12, 1);
  Fill(source.Get(), Picture::Pattern(16, 16, kNv12, 2));
  Fill(destination.Get(), before);
  winapi_d3d_fail_call(WINAPI_D3D_STRETCH_RECT, 1, D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_POINT),
            D3DERR_INVALIDCALL);
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), before));
}

// Scripts WINAPI_D3D_CALL_COUNT in place of one of the calls, then checks that Direct3DCreate9
// still returns an object.
TEST(ScriptedFaults, UnknownCallsAreIgnored) {
  winapi_d3d_fail_call(WINAPI_D3D_CALL_COUNT, 1, E_FAIL);
  ComPtr<IDirect3D9> direct3d = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  EXPECT_TRUE(direct3d);
}

}  // namespace
}  // namespace d3d_test

/*
 * Sets up and checks each test of the runtime: the test starts from a reset runtime with no
 * Direct3D faults, and ends by counting the AMF and Direct3D objects still alive. The New helpers
 * build on each other: NewContext takes its device from one of the two device helpers, and
 * components and buffers are made from a context. They check with EXPECT and return what they
 * have, so after a failure the test goes on and may hold an empty pointer.
 */
#include "runtime_fixture.h"

#include <cstring>

#include "winapi_d3d_control.h"

extern "C" amf::AMF_RESULT AMFInit(amf::amf_uint64 version, amf::AMFFactory** ppFactory);

namespace amfrt_test {

const char* DeviceName(Device device) { return device == Device::Dx9 ? "Dx9" : "Dx11"; }

amf::AMF_MEMORY_TYPE MemoryTypeOf(Device device) {
  return device == Device::Dx9 ? amf::AMF_MEMORY_DX9 : amf::AMF_MEMORY_DX11;
}

amf::AMFFactory* RuntimeFactory() {
  amf::AMFFactory* factory = nullptr;
  EXPECT_EQ(AMFInit(amf::AMF_FULL_VERSION, &factory), amf::AMF_OK);
  return factory;
}

// The reset comes before the factory is fetched, so that a script left by an earlier test cannot
// make AMFInit fail here.
void RuntimeTest::SetUp() {
  amfrt_reset();
  winapi_d3d_clear_faults();
  factory_ = RuntimeFactory();
  ASSERT_NE(factory_, nullptr);
}

// References go first, since one still held by the test would be counted as a leak below.
void RuntimeTest::TearDown() {
  ReleaseAll();
  amfrt_fault_clear();
  EXPECT_EQ(amfrt_live_objects(nullptr), 0) << "AMF objects left alive";
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u) << "Direct3D objects left alive";
}

void RuntimeTest::ReleaseAll() { direct3d9_.Reset(); }

ComPtr<IDirect3DDevice9> RuntimeTest::NewDx9Device() {
  // Made at the first request and shared by later devices of the same test, until ReleaseAll drops
  // it.
  if (!direct3d9_) direct3d9_ = ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS present{};
  present.Windowed = TRUE;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  ComPtr<IDirect3DDevice9> device;
  EXPECT_EQ(direct3d9_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &present,
                                     device.ReleaseAndGetAddressOf()),
            D3D_OK);
  return device;
}

ComPtr<ID3D11Device> RuntimeTest::NewDx11Device() {
  ComPtr<ID3D11Device> device;
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              device.ReleaseAndGetAddressOf(), nullptr, nullptr),
            S_OK);
  return device;
}

AMFPtr<amf::AMFContext> RuntimeTest::NewContext(Device device) {
  AMFPtr<amf::AMFContext> context;
  EXPECT_EQ(factory_->CreateContext(context.ReleaseAndGetAddressOf()), amf::AMF_OK);
  if (!context) return context;
  // The context keeps a reference of its own on the device.
  if (device == Device::Dx9) {
    // The temporary pointer holds the device until the whole call has returned.
    EXPECT_EQ(context->InitDX9(NewDx9Device().Get()), amf::AMF_OK);
  } else {
    EXPECT_EQ(context->InitDX11(NewDx11Device().Get(), amf::AMF_DX11_0), amf::AMF_OK);
  }
  return context;
}

AMFPtr<amf::AMFComponent> RuntimeTest::NewComponent(amf::AMFContext* context, const WCHAR* id) {
  AMFPtr<amf::AMFComponent> component;
  EXPECT_EQ(factory_->CreateComponent(context, id, component.ReleaseAndGetAddressOf()), amf::AMF_OK);
  return component;
}

AMFPtr<amf::AMFBuffer> RuntimeTest::NewBuffer(amf::AMFContext* context, const std::vector<uint8_t>& bytes,
                                              amf::amf_pts pts) {
  AMFPtr<amf::AMFBuffer> buffer;
  EXPECT_EQ(context->AllocBuffer(amf::AMF_MEMORY_HOST, bytes.size(), buffer.ReleaseAndGetAddressOf()),
            amf::AMF_OK);
  if (!buffer) return buffer;
  // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) std::memcpy(buffer->GetNative(), bytes.data(), bytes.size());
  buffer->SetPts(pts);
  return buffer;
}

}  // namespace amfrt_test

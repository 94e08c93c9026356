/*
 * Binds a context to one Direct3D device and allocates from it. InitDX9 or InitDX11 must succeed
 * before a surface can be made, while host buffers need no device. At most one of the two device
 * pointers is set, and mutex_ guards both; Terminate clears them, after which the context can be
 * bound again. The public calls other than QueryInterface ask the call ledger first, and a
 * scripted fault ends them before they change anything.
 */
#include "runtime/context.h"

#include "control/call_ledger.h"
#include "runtime/buffer.h"
#include "runtime/own_dx9_device.h"

namespace amfrt {
namespace {

// Surface sizes that NV12 / P010 resources take on both Direct3D versions.
constexpr amf::amf_int32 kMaxSurfaceSide = 16384;

}  // namespace

Context::Context() : WithProperties(ObjectKind::Context) {}

amf::AMF_RESULT Context::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId,
               {amf::AMFInterface::IID(), amf::AMFPropertyStorage::IID(), amf::AMFContext::IID(), IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFContext*>(HandOut(this));
  return amf::AMF_OK;
}

amf::AMF_RESULT Context::Terminate() {
  if (auto fault = OnCall(CallSite::ContextTerminate)) return fault->result;
  // The references are swapped into these locals and dropped after the lock is let go, because the
  // last release of a device can run its whole teardown. With no device bound this does nothing
  // and still succeeds.
  qdx::ComPtr<IDirect3DDevice9> dx9;
  qdx::ComPtr<ID3D11Device> dx11;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(dx9, dx9Device_);
    std::swap(dx11, dx11Device_);
  }
  return amf::AMF_OK;
}

amf::AMF_RESULT Context::InitDX9(void* pDX9Device) {
  if (auto fault = OnCall(CallSite::ContextInitDX9)) return fault->result;
  std::lock_guard<std::mutex> lock(mutex_);
  // A device of either version blocks the call, even if it is the same one again.
  if (dx9Device_ || dx11Device_) return amf::AMF_ALREADY_INITIALIZED;
  if (pDX9Device) {
    dx9Device_ = qdx::ComPtr<IDirect3DDevice9>(static_cast<IDirect3DDevice9*>(pDX9Device));
    return amf::AMF_OK;
  }
  // On failure the pointer stays null, so the context is still unbound and a later Init call can
  // try again.
  dx9Device_ = CreateOwnDx9Device();
  return dx9Device_ ? amf::AMF_OK : amf::AMF_FAIL;
}

void* Context::GetDX9Device(amf::AMF_DX_VERSION dxVersionRequired) {
  if (OnCall(CallSite::ContextGetDX9Device)) return nullptr;
  if (dxVersionRequired != amf::AMF_DX9) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  // A plain pointer without a reference of its own: the caller has to add one to keep the device
  // beyond Terminate. It is null when no Direct3D 9 device is bound.
  return dx9Device_.Get();
}

amf::AMF_RESULT Context::InitDX11(void* pDX11Device, amf::AMF_DX_VERSION dxVersionRequired) {
  if (auto fault = OnCall(CallSite::ContextInitDX11)) return fault->result;
  // The version is checked before the device, so a wrong version with a null device gives
  // AMF_NOT_SUPPORTED.
  if (dxVersionRequired != amf::AMF_DX11_0) return amf::AMF_NOT_SUPPORTED;
  if (!pDX11Device) return amf::AMF_INVALID_ARG;
  std::lock_guard<std::mutex> lock(mutex_);
  if (dx9Device_ || dx11Device_) return amf::AMF_ALREADY_INITIALIZED;
  dx11Device_ = qdx::ComPtr<ID3D11Device>(static_cast<ID3D11Device*>(pDX11Device));
  return amf::AMF_OK;
}

void* Context::GetDX11Device(amf::AMF_DX_VERSION dxVersionRequired) {
  if (OnCall(CallSite::ContextGetDX11Device)) return nullptr;
  if (dxVersionRequired != amf::AMF_DX11_0) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  return dx11Device_.Get();
}

amf::AMF_RESULT Context::AllocBuffer(amf::AMF_MEMORY_TYPE type, amf::amf_size size,
                                     amf::AMFBuffer** ppBuffer) {
  if (auto fault = OnCall(CallSite::ContextAllocBuffer)) return ScriptedResult(*fault, ppBuffer);
  if (!ppBuffer) return amf::AMF_INVALID_POINTER;
  *ppBuffer = nullptr;
  if (type != amf::AMF_MEMORY_HOST) return amf::AMF_NOT_SUPPORTED;
  Buffer* buffer = Buffer::Create(size);
  // A size above Buffer::kMaxSize and a failed allocation both end up here, as Create returns null
  // for either.
  if (!buffer) return amf::AMF_OUT_OF_MEMORY;
  *ppBuffer = HandOut(buffer);
  return amf::AMF_OK;
}

amf::AMF_RESULT Context::AllocSurface(amf::AMF_MEMORY_TYPE type, amf::AMF_SURFACE_FORMAT format,
                                      amf::amf_int32 width, amf::amf_int32 height,
                                      amf::AMFSurface** ppSurface) {
  if (auto fault = OnCall(CallSite::ContextAllocSurface)) return ScriptedResult(*fault, ppSurface);
  if (!ppSurface) return amf::AMF_INVALID_POINTER;
  *ppSurface = nullptr;
  amf::AMF_MEMORY_TYPE bound = DeviceMemoryType();
  if (bound == amf::AMF_MEMORY_UNKNOWN) return amf::AMF_NOT_INITIALIZED;
  // Surfaces live only in the memory of the bound device: with Direct3D 11 bound, a request for
  // AMF_MEMORY_DX9 or AMF_MEMORY_HOST is refused.
  if (type != bound) return amf::AMF_NOT_SUPPORTED;
  Surface* surface = nullptr;
  // The null home marks a surface that is no decoder output, so on Direct3D 11 the device writes
  // it. If Terminate slips in after the check above, this returns AMF_NOT_INITIALIZED.
  amf::AMF_RESULT result = MakeSurface(format, width, height, nullptr, &surface);
  if (result == amf::AMF_OK) *ppSurface = HandOut(surface);
  return result;
}

amf::AMF_RESULT Context::MakeSurface(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
                                     amf::amf_int32 height, std::shared_ptr<SurfaceHome> home,
                                     Surface** ppSurface) {
  *ppSurface = nullptr;
  if (!IsSurfaceFormat(format)) return amf::AMF_NOT_SUPPORTED;
  // A side of 16384 passes and 16385 does not. Odd sizes are let through here.
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return amf::AMF_INVALID_ARG;
  qdx::ComPtr<IDirect3DDevice9> dx9;
  qdx::ComPtr<ID3D11Device> dx11;
  {
    // Copies of the references are taken so that the slow creation of a resource runs without the
    // lock, and so that the device outlives a Terminate on another thread meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    dx9 = dx9Device_;
    dx11 = dx11Device_;
  }
  std::unique_ptr<SurfaceMemory> memory;
  if (dx9)
    memory = CreateDx9SurfaceMemory(dx9.Get(), format, width, height);
  else if (dx11)
    // A surface with a home is a decoder's output, which the runtime writes.
    memory = CreateDx11SurfaceMemory(dx11.Get(), format, width, height,
                                     home ? SurfaceWriter::Runtime : SurfaceWriter::Device);
  else
    return amf::AMF_NOT_INITIALIZED;
  // The creators return just a null pointer, so whatever went wrong in them is reported as lack of
  // memory.
  if (!memory) return amf::AMF_OUT_OF_MEMORY;
  *ppSurface = new Surface(std::move(memory), format, width, height, std::move(home));
  return amf::AMF_OK;
}

// The answer can be out of date once the lock is let go, so MakeSurface looks at the devices again
// for itself.
amf::AMF_MEMORY_TYPE Context::DeviceMemoryType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dx9Device_) return amf::AMF_MEMORY_DX9;
  if (dx11Device_) return amf::AMF_MEMORY_DX11;
  return amf::AMF_MEMORY_UNKNOWN;
}

qdx::AMFPtr<Context> AsRuntimeContext(amf::AMFContext* context) {
  Context* own = nullptr;
  // The private IID is what tells the runtime's contexts apart; own stays null for a null context
  // or one that does not know the IID.
  if (context) context->QueryInterface(Context::IID(), reinterpret_cast<void**>(&own));
  // Adopt takes over the reference that QueryInterface handed out, so no further one is added
  // here.
  return qdx::AMFPtr<Context>::Adopt(own);
}

}  // namespace amfrt

// AMFContext: the device binding of the runtime. It is bound to one Direct3D 9 or
// Direct3D 11 device (the host's, or for Direct3D 9 one of its own) and makes host-memory
// buffers and NV12 / P010 surfaces on that device.
//
// Threading: every method is safe from any thread. The context keeps a reference on its
// device until Terminate or destruction; surfaces keep their resources, and with them the
// device, for as long as they live.
#pragma once

#include <memory>
#include <mutex>

#include "qdx/ref_ptr.h"
#include "runtime/property_store.h"
#include "runtime/ref_counted.h"
#include "runtime/surface.h"
#include "runtime/unused_methods.h"

namespace amfrt {

class Context final : public WithProperties<RefCounted<UnusedContextMethods<amf::AMFContext>>> {
 public:
  // Answers only to the runtime's own contexts, so that a component can tell ours apart.
  static constexpr amf::AMFGuid IID() {
    return {0x4C0B61D2, 0x8E5A, 0x4F7B, {0x9D, 0x21, 0x3A, 0x66, 0x1F, 0xC4, 0x70, 0x5E}};
  }

  Context();

  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  amf::AMF_RESULT Terminate() override;
  // AMF_ALREADY_INITIALIZED when a device is bound already.
  amf::AMF_RESULT InitDX9(void* pDX9Device) override;
  void* GetDX9Device(amf::AMF_DX_VERSION dxVersionRequired) override;
  amf::AMF_RESULT InitDX11(void* pDX11Device, amf::AMF_DX_VERSION dxVersionRequired) override;
  void* GetDX11Device(amf::AMF_DX_VERSION dxVersionRequired) override;
  amf::AMF_RESULT AllocBuffer(amf::AMF_MEMORY_TYPE type, amf::amf_size size,
                              amf::AMFBuffer** ppBuffer) override;
  amf::AMF_RESULT AllocSurface(amf::AMF_MEMORY_TYPE type, amf::AMF_SURFACE_FORMAT format,
                               amf::amf_int32 width, amf::amf_int32 height,
                               amf::AMFSurface** ppSurface) override;

  // For the runtime itself, outside the call ledger: a surface on the bound device in its
  // memory type, with no reference yet; one with a home is a decoder output that the runtime
  // writes. AMF_NOT_INITIALIZED without a device.
  amf::AMF_RESULT MakeSurface(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width, amf::amf_int32 height,
                              std::shared_ptr<SurfaceHome> home, Surface** ppSurface);
  // AMF_MEMORY_DX9 or AMF_MEMORY_DX11 once a device is bound, else AMF_MEMORY_UNKNOWN.
  amf::AMF_MEMORY_TYPE DeviceMemoryType() const;

 private:
  mutable std::mutex mutex_;
  qdx::ComPtr<IDirect3DDevice9> dx9Device_;
  qdx::ComPtr<ID3D11Device> dx11Device_;
};

// The runtime's own context behind an AMFContext, or null for anyone else's.
qdx::AMFPtr<Context> AsRuntimeContext(amf::AMFContext* context);

}  // namespace amfrt

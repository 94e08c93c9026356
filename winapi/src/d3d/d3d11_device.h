// The software ID3D11Device, which also answers for its lock (ID3D10Multithread).
#pragma once

#include <atomic>
#include <memory>

#include "../com/com_object.h"
#include "copy_engine.h"
#include "d3d11.h"
#include "d3d11_4.h"
#include "device_lock.h"
#include "live_objects.h"

namespace winapi_d3d {

class Context11;

// Thread-safe: texture creation touches nothing shared, and all work on textures is done
// by the immediate context under lock(), its copies queued on engine() (copy_engine.h).
class Device11 final : public ID3D11Device, public ID3D11Multithread {
 public:
  // Throws std::bad_alloc.
  explicit Device11(D3D_FEATURE_LEVEL featureLevel);
  ~Device11();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc,
                                            const D3D11_SUBRESOURCE_DATA* pInitialData,
                                            ID3D11Texture2D** ppTexture2D) override;
  void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) override;
  D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override;

  void STDMETHODCALLTYPE Enter() override;
  void STDMETHODCALLTYPE Leave() override;
  BOOL STDMETHODCALLTYPE SetMultithreadProtected(BOOL bMTProtect) override;
  BOOL STDMETHODCALLTYPE GetMultithreadProtected() override;

  DeviceLock& lock() { return lock_; }
  CopyEngine& engine() { return engine_; }

 private:
  LiveObject live_{ObjectKind::kDevice11};
  winapi_com::RefCount refs_;
  const D3D_FEATURE_LEVEL featureLevel_;
  DeviceLock lock_;
  std::atomic<BOOL> multithreadProtected_{FALSE};
  // Lives as long as the device: it holds a reference on the device while it is referenced.
  const std::unique_ptr<Context11> context_;
  // Last, so that it is the first to go: it finishes its copies before the device ends.
  CopyEngine engine_;
};

}  // namespace winapi_d3d

// The software IDirect3D9 and its entry point, Direct3DCreate9.
#include <new>

#include "../com/com_object.h"
#include "d3d9.h"
#include "d3d9_device.h"
#include "live_objects.h"
#include "scripted_faults.h"

namespace winapi_d3d {
namespace {

// The mask covers the three flags that choose where vertices are processed; CreateDevice's other
// behavior flags fall outside it and are not looked at.
constexpr DWORD kVertexProcessingFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING;

// Exactly one way of processing vertices, as Windows demands of every device.
bool HasOneVertexProcessingFlag(DWORD behaviorFlags) {
  const DWORD flags = behaviorFlags & kVertexProcessingFlags;
  // Clearing the lowest set bit leaves zero only if it was the sole one: HARDWARE alone is 0x40 &
  // 0x3F = 0 and passes, while SOFTWARE with HARDWARE is 0x60 & 0x5F = 0x40 and is refused.
  return flags != 0 && (flags & (flags - 1)) == 0;
}

// Thread-safe: it holds nothing but its count.
class Direct3D9 final : public winapi_com::CountedObject<IDirect3D9> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    const bool known = riid == IID_IUnknown || riid == IID_IDirect3D9;
    return winapi_com::AnswerQuery<IDirect3D9>(known ? this : nullptr, object);
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                         DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice9** ppReturnedDeviceInterface) override {
    HRESULT scripted;
    // Taken before the arguments are checked, so an invalid call also uses up a scripted count,
    // and a scripted failure leaves the caller's pointer as it was.
    if (TakeScriptedFailure(WINAPI_D3D_CREATE_DEVICE9, &scripted)) return scripted;
    if (!ppReturnedDeviceInterface) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != D3DADAPTER_DEFAULT || !pPresentationParameters ||
        !HasOneVertexProcessingFlag(BehaviorFlags))
      return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // A C++ exception must not cross the COM boundary. If the construction throws, the assignment
    // never happens and the caller keeps the null stored above.
    try {
      *ppReturnedDeviceInterface = new Device9(this);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return D3D_OK;
  }

 private:
  LiveObject live_{ObjectKind::kDirect3D9};
};

}  // namespace
}  // namespace winapi_d3d

extern "C" WINAPI_EXPORT IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  return new (std::nothrow) winapi_d3d::Direct3D9();
}

/*
 * Implements the Direct3D 9 device: it creates off-screen surfaces and copies between them.
 * StretchRect settles everything that is fixed at creation first, such as owner, format, pool and
 * regions, and takes the device's lock only to test the surfaces' lock state and queue the copy.
 * The copy then goes through the device's engine, so it may still be unfinished when the call
 * returns.
 */
#include "d3d9_device.h"

#include <mutex>
#include <new>

#include "d3d9_surface.h"
#include "pixel_formats.h"
#include "scripted_faults.h"

namespace winapi_d3d {

Device9::Device9(IDirect3D9* direct3d) : direct3d_(direct3d) {}

HRESULT Device9::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IDirect3DDevice9;
  return winapi_com::AnswerQuery<IDirect3DDevice9>(known ? this : nullptr, object);
}

HRESULT Device9::GetDirect3D(IDirect3D9** ppD3D9) {
  if (!ppD3D9) return D3DERR_INVALIDCALL;
  *ppD3D9 = direct3d_.Get();
  direct3d_->AddRef();
  return D3D_OK;
}

HRESULT Device9::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                             IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) {
  HRESULT scripted;
  if (TakeScriptedFailure(WINAPI_D3D_CREATE_SURFACE9, &scripted)) return scripted;
  if (!ppSurface) return D3DERR_INVALIDCALL;
  *ppSurface = nullptr;
  const std::optional<PixelLayout> layout = LayoutOfD3D9Format(Format);
  const bool poolAllowed = Pool == D3DPOOL_DEFAULT || Pool == D3DPOOL_SYSTEMMEM || Pool == D3DPOOL_SCRATCH;
  // Shared surfaces are not supported, so any non-null handle pointer is refused, as are pools
  // outside the three above.
  if (!layout || !poolAllowed || pSharedHandle || !IsValidSize(*layout, Width, Height))
    return D3DERR_INVALIDCALL;
  try {
    *ppSurface = new Surface9(this, Format, Pool, *layout, Width, Height);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT Device9::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                             IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                             D3DTEXTUREFILTERTYPE Filter) {
  HRESULT scripted;
  if (TakeScriptedFailure(WINAPI_D3D_STRETCH_RECT, &scripted)) return scripted;
  // The cast gives null both for a null argument and for a surface of another implementation, so
  // one test below covers both.
  auto* source = dynamic_cast<Surface9*>(pSourceSurface);
  auto* destination = dynamic_cast<Surface9*>(pDestSurface);
  if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
  if (!source->BelongsTo(this) || !destination->BelongsTo(this)) return D3DERR_INVALIDCALL;
  if (source->format() != destination->format()) return D3DERR_INVALIDCALL;
  // Both surfaces must be in the default pool; system memory and scratch surfaces can be created
  // but not copied here.
  if (source->pool() != D3DPOOL_DEFAULT || destination->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  const std::optional<PixelRect> from = source->RegionOf(pSourceRect);
  const std::optional<PixelRect> to = destination->RegionOf(pDestRect);
  if (!from || !to) return D3DERR_INVALIDCALL;
  // Off-screen plain surfaces copy without stretching, as on Windows.
  if (from->Width() != to->Width() || from->Height() != to->Height()) return D3DERR_INVALIDCALL;
  std::lock_guard<DeviceLock> guard(lock_);
  // Tested under the same guard that queues the copy, so no other thread can lock a surface in
  // between.
  if (source->IsLocked() || destination->IsLocked()) return D3DERR_INVALIDCALL;
  destination->pixels().QueueCopyFrom(source->pixels(), *from, to->left, to->top);
  return D3D_OK;
}

}  // namespace winapi_d3d

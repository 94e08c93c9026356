/*
 * Describes a surface to its callers and lends them its pixels. LockRect turns the RECT into a
 * checked region, waits until queued copies are done with the pixels, gives the image memory of
 * its own if it may be written, and only then hands out an address. The locked flag changes under
 * the device's lock but outlasts it: it stays set until UnlockRect, while the device's lock is
 * released when LockRect returns.
 */
#include "d3d9_surface.h"

#include <mutex>

#include "d3d9_device.h"
#include "scripted_faults.h"

namespace winapi_d3d {
namespace {

// Gives the image memory of its own unless the lock is for reading. DISCARD of the whole
// surface says every byte will be written, so what the image held need not be copied.
bool PrepareForLocking(PixelImage& image, const PixelRect& region, DWORD flags) {
  // A reader can go on sharing memory with other images; a write through shared memory would
  // change their pixels too.
  if (flags & D3DLOCK_READONLY) return true;
  // DISCARD of only a part still copies, because the pixels outside the region must survive.
  const bool overwritesAll = (flags & D3DLOCK_DISCARD) && image.IsWhole(region);
  return overwritesAll ? image.PrepareToOverwriteAll() : image.PrepareToWrite();
}

}  // namespace

Surface9::Surface9(Device9* device, D3DFORMAT format, D3DPOOL pool, PixelLayout layout, UINT width,
                   UINT height)
    : device_(device), format_(format), pool_(pool), pixels_(device->engine(), layout, width, height) {}

HRESULT Surface9::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9;
  return winapi_com::AnswerQuery<IDirect3DSurface9>(known ? this : nullptr, object);
}

HRESULT Surface9::GetDevice(IDirect3DDevice9** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  *ppDevice = device_.Get();
  // The pointer handed out carries a reference of its own, which the caller releases.
  device_->AddRef();
  return D3D_OK;
}

D3DRESOURCETYPE Surface9::GetType() { return D3DRTYPE_SURFACE; }

HRESULT Surface9::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  const PixelImage& image = pixels_.shape();
  *pDesc = D3DSURFACE_DESC{format_,       D3DRTYPE_SURFACE, 0, pool_, D3DMULTISAMPLE_NONE, 0,
                           image.width(), image.height()};
  return D3D_OK;
}

std::optional<PixelRect> Surface9::RegionOf(const RECT* rect) const {
  const PixelImage& image = pixels_.shape();
  if (!rect) return PixelRect{0, 0, image.width(), image.height()};
  // Checked while the values are signed: as a UINT, -1 would become 4294967295.
  if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0) return std::nullopt;
  const PixelRect region{static_cast<UINT>(rect->left), static_cast<UINT>(rect->top),
                         static_cast<UINT>(rect->right), static_cast<UINT>(rect->bottom)};
  if (!image.HoldsRegion(region)) return std::nullopt;
  return region;
}

HRESULT Surface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  HRESULT scripted;
  if (TakeScriptedFailure(WINAPI_D3D_LOCK_RECT, &scripted)) return scripted;
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  const std::optional<PixelRect> region = RegionOf(pRect);
  if (!region) return D3DERR_INVALIDCALL;
  std::unique_lock<DeviceLock> guard(device_->lock());
  if (locked_) return D3DERR_INVALIDCALL;
  if ((Flags & D3DLOCK_DONOTWAIT) && !pixels_.IsIdle()) return D3DERR_WASSTILLDRAWING;
  pixels_.AwaitIdle(guard);
  if (locked_) return D3DERR_INVALIDCALL;  // locked on another thread meanwhile
  PixelImage& image = pixels_.image();
  // Done after the wait, since a queued copy may replace the image's memory and leave an earlier
  // address pointing at the old block. The flag is set only on success, so a failed lock needs no
  // unlock.
  if (!PrepareForLocking(image, *region, Flags)) return E_OUTOFMEMORY;
  locked_ = true;
  pLockedRect->Pitch = static_cast<INT>(image.pitch());
  pLockedRect->pBits = image.PixelAddress(region->left, region->top);
  return D3D_OK;
}

HRESULT Surface9::UnlockRect() {
  std::lock_guard<DeviceLock> guard(device_->lock());
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

}  // namespace winapi_d3d

// The one Direct3D 10 interface that the project uses with Direct3D 11 devices (Linux build).
#pragma once

#include "winapi/com.h"
#include "winapi/export.h"

// The lock of a Direct3D 11 device, asked for from the device. Enter and Leave take and give
// back the lock under which the device and its immediate context do all their work; it is
// recursive, and a Leave on a thread that has not entered is ignored. The protection flag is
// kept and reported; the software device locks whether it is set or not.
struct ID3D10Multithread : IUnknown {
  virtual void STDMETHODCALLTYPE Enter() = 0;
  virtual void STDMETHODCALLTYPE Leave() = 0;
  // Returns the previous setting.
  virtual BOOL STDMETHODCALLTYPE SetMultithreadProtected(BOOL bMTProtect) = 0;
  virtual BOOL STDMETHODCALLTYPE GetMultithreadProtected() = 0;

 protected:
  ~ID3D10Multithread() = default;
};

extern "C" {
WINAPI_EXPORT extern const IID IID_ID3D10Multithread;
}

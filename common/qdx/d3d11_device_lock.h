// Holds a Direct3D 11 device's multithread lock (ID3D10Multithread::Enter / Leave, which
// such a device answers) for one scope, so that calls on its immediate context do not
// interleave with another thread's; a device without that interface is not locked.
#pragma once

#include <d3d10.h>
#include <d3d11.h>

#include "qdx/ref_ptr.h"

namespace qdx {

class D3D11DeviceLock {
 public:
  explicit D3D11DeviceLock(ID3D11Device* device) {
    device->QueryInterface(IID_ID3D10Multithread, reinterpret_cast<void**>(lock_.ReleaseAndGetAddressOf()));
    if (lock_) lock_->Enter();
  }
  ~D3D11DeviceLock() {
    if (lock_) lock_->Leave();
  }
  D3D11DeviceLock(const D3D11DeviceLock&) = delete;
  D3D11DeviceLock& operator=(const D3D11DeviceLock&) = delete;

 private:
  ComPtr<ID3D10Multithread> lock_;
};

}  // namespace qdx

// The host side of the suite: the real Direct3D 9 and 11 devices that a host application
// would share with the plug-in, each with the description that the host's service library
// gives for it, filled from the adapter identity that Direct3D reports.
#pragma once

#include <d3d11.h>
#include <d3d9.h>

#include "platform/host_services.h"
#include "qdx/ref_ptr.h"

namespace qdx::wintest {

// One device of each kind, made once per process on the default adapter and kept until the
// suite ends, since the plug-in borrows them without a reference.
class HostDevices {
 public:
  static HostDevices& Shared();
  // Releases the devices; the next Shared() makes new ones.
  static void ReleaseShared();

  IDirect3DDevice9* D3D9() const { return d3d9_.Get(); }
  ID3D11Device* D3D11() const { return d3d11_.Get(); }
  // The descriptions filled from IDirect3D9::GetAdapterIdentifier and IDXGIAdapter::GetDesc.
  const D3DDeviceInfo& D3D9Info() const { return d3d9Info_; }
  const D3DDeviceInfo& D3D11Info() const { return d3d11Info_; }

 private:
  HostDevices();

  // The descriptions first: the devices' initialisers fill them.
  D3DDeviceInfo d3d9Info_{};
  D3DDeviceInfo d3d11Info_{};
  qdx::ComPtr<IDirect3DDevice9> d3d9_;
  qdx::ComPtr<ID3D11Device> d3d11_;
};

// Which of its devices the host shares with the plug-in.
enum class SharedDevice { None, D3D9, D3D11 };
const char* SharedDeviceName(SharedDevice device);

// Sets the host service stand-in up as a host with `device` (and its description) would be:
// a clean log, no other device. Devices are made on first use.
void ShareWithPlugin(SharedDevice device);

}  // namespace qdx::wintest

/*
 * Makes a Direct3D 9 and a Direct3D 11 device on the default adapter, describes each from the
 * adapter's own identity, and hands one of them to the host services that the plug-in asks.
 * ShareWithPlugin first resets those services, then takes the devices from HostDevices::Shared,
 * which makes both at once on first use. They stay in one process-wide slot until ReleaseShared
 * empties it. A step that fails throws with the name of the call, so a test that shares one device
 * still needs both to be made.
 */
#include "host_devices.h"

#include <d3d10.h>
#include <dxgi.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "sim/host/host_control.h"

namespace qdx::wintest {
namespace {

// Holds null until Shared fills it. Keeping a pointer here, and not the object itself, lets
// ReleaseShared drop the devices before the process exits and lets a later Shared make new ones.
std::unique_ptr<HostDevices>& SharedSlot() {
  static std::unique_ptr<HostDevices> devices;
  return devices;
}

// Throws because it runs inside the HostDevices constructor, which has no result to return. The
// slot is then still empty, so the next Shared tries again.
void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error("host device set-up failed: " + what);
}

// Copies at most 511 bytes and then writes the terminator: a 600-character name is cut to 511 with
// the zero in field[511]. strnlen also stops at that limit.
void CopyName(char (&field)[512], const char* name) {
  const size_t length = strnlen(name, sizeof(field) - 1);
  std::memcpy(field, name, length);
  field[length] = '\0';
}

// A windowed device on the desktop window, as a host that only decodes and copies makes
// it. MULTITHREADED because the plug-in's worker and the runtime use it from their threads.
qdx::ComPtr<IDirect3DDevice9> CreateD3D9Device(D3DDeviceInfo* info) {
  // Direct3DCreate9 returns a reference that the caller owns, hence Adopt.
  auto direct3d = qdx::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  Require(bool(direct3d), "Direct3DCreate9");
  D3DADAPTER_IDENTIFIER9 identifier{};
  Require(SUCCEEDED(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)),
          "GetAdapterIdentifier");
  info->vendorId = identifier.VendorId;
  info->deviceId = identifier.DeviceId;
  CopyName(info->adapterName, identifier.Description);
  CopyName(info->secondName, identifier.DeviceName);

  D3DPRESENT_PARAMETERS present{};
  // Nothing is presented, so one pixel is enough. Zero would not mean none: for a windowed device
  // Direct3D then takes the size of the window, here the desktop.
  present.BackBufferWidth = 1;
  present.BackBufferHeight = 1;
  present.BackBufferCount = 1;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = GetDesktopWindow();
  present.Windowed = TRUE;
  qdx::ComPtr<IDirect3DDevice9> device;
  const HRESULT hr = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, GetDesktopWindow(),
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            &present, device.ReleaseAndGetAddressOf());
  Require(SUCCEEDED(hr) && device, "IDirect3D9::CreateDevice");
  return device;
}

qdx::ComPtr<ID3D11Device> CreateD3D11Device(D3DDeviceInfo* info) {
  qdx::ComPtr<ID3D11Device> device;
  // With a null adapter and the hardware driver type, Direct3D picks the default adapter. The
  // immediate context is not asked for here.
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                       D3D11_SDK_VERSION, device.ReleaseAndGetAddressOf(), nullptr, nullptr);
  Require(SUCCEEDED(hr) && device, "D3D11CreateDevice");
  // The plug-in's worker copies on the immediate context while the host reads it back.
  qdx::ComPtr<ID3D10Multithread> multithread;
  // The result code is not read; the pointer is tested instead, since QueryInterface leaves it
  // null on failure.
  device->QueryInterface(IID_ID3D10Multithread,
                         reinterpret_cast<void**>(multithread.ReleaseAndGetAddressOf()));
  Require(bool(multithread), "ID3D10Multithread");
  multithread->SetMultithreadProtected(TRUE);

  // The device was made without naming an adapter, so its identity is found by going back from the
  // device through DXGI.
  qdx::ComPtr<IDXGIDevice> dxgiDevice;
  device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(dxgiDevice.ReleaseAndGetAddressOf()));
  Require(bool(dxgiDevice), "IDXGIDevice");
  qdx::ComPtr<IDXGIAdapter> adapter;
  Require(SUCCEEDED(dxgiDevice->GetAdapter(adapter.ReleaseAndGetAddressOf())) && adapter,
          "IDXGIDevice::GetAdapter");
  DXGI_ADAPTER_DESC desc{};
  Require(SUCCEEDED(adapter->GetDesc(&desc)), "IDXGIAdapter::GetDesc");
  info->vendorId = desc.VendorId;
  info->deviceId = desc.DeviceId;
  // The host's record holds ANSI text, as the system's code page writes the adapter name.
  WideCharToMultiByte(CP_ACP, 0, desc.Description, -1, info->adapterName, sizeof(info->adapterName) - 1,
                      nullptr, nullptr);
  return device;
}

}  // namespace

// The D3D9 device is made first; if the D3D11 one then throws, the members already built are
// destroyed and the D3D9 device is released with them.
HostDevices::HostDevices() : d3d9_(CreateD3D9Device(&d3d9Info_)), d3d11_(CreateD3D11Device(&d3d11Info_)) {}

HostDevices& HostDevices::Shared() {
  std::unique_ptr<HostDevices>& slot = SharedSlot();
  // Plain new, since the constructor is private and std::make_unique could not reach it.
  if (!slot) slot.reset(new HostDevices());
  return *slot;
}

void HostDevices::ReleaseShared() { SharedSlot().reset(); }

const char* SharedDeviceName(SharedDevice device) {
  switch (device) {
    case SharedDevice::None:
      return "NoDevice";
    case SharedDevice::D3D9:
      return "D3D9";
    case SharedDevice::D3D11:
      return "D3D11";
  }
  return "?";
}

void ShareWithPlugin(SharedDevice device) {
  // Clears what an earlier test shared. With None the function ends here, so such a test makes no
  // Direct3D device at all.
  host::Reset();
  if (device == SharedDevice::None) return;
  HostDevices& devices = HostDevices::Shared();
  if (device == SharedDevice::D3D9) {
    host::SetD3D9Device(devices.D3D9());
    host::SetD3D9DeviceInfo(devices.D3D9(), &devices.D3D9Info());
  } else {
    host::SetD3D11Device(devices.D3D11());
    host::SetD3D11DeviceInfo(devices.D3D11(), &devices.D3D11Info());
  }
}

}  // namespace qdx::wintest

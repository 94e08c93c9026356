/*
 * Builds the machine that a test describes: real device objects handed to the host, plus one video
 * controller and one display adapter for the system queries. Use starts by releasing the previous
 * machine, so calls can follow one another and nothing of the old devices remains with the host.
 * The host gets plain pointers while this class holds the references, so decoders using the
 * devices should be gone before either method runs.
 */
#include "host_machine.h"

#include <cstring>
#include <string>

#include "host_control.h"
#include "winapi_machine.h"

namespace decoder_test {
namespace {

D3DDeviceInfo DeviceInfo(const Machine& machine) {
  D3DDeviceInfo info{};
  info.vendorId = machine.vendorId;
  info.deviceId = machine.deviceId;
  // The copy stops one byte short of the zeroed array, so a name that is too long is cut but still
  // terminated.
  std::strncpy(info.adapterName, machine.adapterName, sizeof info.adapterName - 1);
  std::strncpy(info.secondName, machine.adapterName, sizeof info.secondName - 1);
  return info;
}

// The Plug and Play id of an AMD adapter with this device id, as WMI spells it.
std::basic_string<WCHAR> PnpDeviceId(uint32_t deviceId) {
  static const char kHex[] = "0123456789ABCDEF";
  std::basic_string<WCHAR> id = W("PCI\\VEN_1002&DEV_");
  // Writes the low 16 bits as four digits, highest first: 0x73BF gives 7, 3, B, F at shifts 12, 8,
  // 4 and 0.
  for (int shift = 12; shift >= 0; shift -= 4) id += WCHAR(kHex[(deviceId >> shift) & 0xF]);
  return id + W("&SUBSYS_0E3A1002&REV_C1\\4&1A2B3C4D&0&0008");
}

bool HasD3D9(HostDevice device) { return device == HostDevice::kD3D9 || device == HostDevice::kBoth; }
bool HasD3D11(HostDevice device) { return device == HostDevice::kD3D11 || device == HostDevice::kBoth; }

}  // namespace

void HostMachine::Release() {
  // The host lets go of the devices before the references are dropped, so it never holds a pointer
  // to a released one. Repeating the call does no harm.
  qdx::host::SetD3D9Device(nullptr);
  qdx::host::SetD3D11Device(nullptr);
  d3d9_.Reset();
  d3d11_.Reset();
  direct3d9_.Reset();
}

bool HostMachine::Use(const Machine& machine) {
  Release();
  const D3DDeviceInfo info = DeviceInfo(machine);
  if (HasD3D9(machine.device)) {
    // Adopt takes over the reference that Direct3DCreate9 returns; a null result is caught by the
    // check below.
    direct3d9_ = qdx::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS present{};
    present.Windowed = TRUE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Multithreaded, as the host's shared device must be: the worker copies on it.
    if (!direct3d9_ || direct3d9_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                                &present, d3d9_.ReleaseAndGetAddressOf()) != S_OK) {
      return false;
    }
    qdx::host::SetD3D9Device(d3d9_.Get());
    qdx::host::SetD3D9DeviceInfo(d3d9_.Get(), &info);
  }
  if (HasD3D11(machine.device)) {
    if (D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_VIDEO_SUPPORT,
                          nullptr, 0, D3D11_SDK_VERSION, d3d11_.ReleaseAndGetAddressOf(), nullptr,
                          nullptr) != S_OK) {
      // With kBoth, the Direct3D 9 device is already set at this point and stays so until the next
      // Release.
      return false;
    }
    qdx::host::SetD3D11Device(d3d11_.Get());
    qdx::host::SetD3D11DeviceInfo(d3d11_.Get(), &info);
  }

  const std::basic_string<WCHAR> pnpId = PnpDeviceId(machine.deviceId);
  // The controller only points into pnpId, which therefore has to be a named local that outlives
  // the call below.
  const WinapiVideoController controller{pnpId.c_str(), machine.driverVersion};
  winapi_machine_set_video_controllers(&controller, 1);
  // Any maker other than exactly "AMD" gives the NVIDIA adapter. It is set independently of
  // vendorId, so a test can make the two disagree.
  const bool amdDisplay = std::strcmp(machine.displayMaker, "AMD") == 0;
  const WinapiDisplayAdapter display{W("\\\\.\\DISPLAY1"),
                                     amdDisplay ? W("AMD Radeon RX 6800 XT") : W("NVIDIA GeForce RTX 3060"),
                                     DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE};
  winapi_machine_set_display_adapters(&display, 1);
  return true;
}

}  // namespace decoder_test

/*
 * Builds the Direct3D device that the host shares with the plug-in, registers it with the host
 * service, and scripts the requested runtime faults. Create resets the shared global state before
 * it sets anything, and the destructor resets it again, so two environments must not be alive at
 * once.
 */
#include "host_setup.h"

#include "d3d11_4.h"
#include "gpusurvey_control.h"
#include "host_control.h"
#include "records/records.h"
#include "sim/amfrt/amfrt_control.h"
#include "winapi_machine.h"

namespace qdxplay {
namespace {

bool CreateD3D11(qdx::ComPtr<ID3D11Device>* device, std::string* error) {
  // With no adapter and no feature levels given, Direct3D takes the default adapter and its own
  // list of levels.
  if (HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                     D3D11_CREATE_DEVICE_VIDEO_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                     device->ReleaseAndGetAddressOf(), nullptr, nullptr);
      FAILED(hr)) {
    *error = "D3D11CreateDevice failed: " + std::to_string(hr);
    return false;
  }
  // The plug-in copies frames on its own thread with this device's immediate context while the
  // host uses the device too, as a host that shares its device with a decoder allows.
  ID3D10Multithread* rawMultithread = nullptr;
  (*device)->QueryInterface(IID_ID3D10Multithread, reinterpret_cast<void**>(&rawMultithread));
  // Without this interface the device is still accepted, only without the protection.
  if (auto multithread = qdx::ComPtr<ID3D10Multithread>::Adopt(rawMultithread))
    multithread->SetMultithreadProtected(TRUE);
  return true;
}

bool CreateD3D9(qdx::ComPtr<IDirect3DDevice9>* device, std::string* error) {
  auto d3d = qdx::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS present{};
  present.Windowed = TRUE;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // A missing IDirect3D9 object is reported as E_FAIL, so both failures share one path. The
  // message prints the code in signed decimal: E_FAIL, 0x80004005, reads -2147467259.
  const HRESULT hr = d3d ? d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                             &present, device->ReleaseAndGetAddressOf())
                         : E_FAIL;
  if (FAILED(hr)) {
    *error = "Direct3D 9 CreateDevice failed: " + std::to_string(hr);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<HostEnvironment> HostEnvironment::Create(const HostOptions& options, std::string* error) {
  // Owned from the start, so that each early return below runs the destructor and its resets.
  std::unique_ptr<HostEnvironment> host(new HostEnvironment(options.device));
  qdx::host::Reset();
  qdx::gpusurvey::Reset();
  if (options.device == HostDevice::D3D11) {
    if (!CreateD3D11(&host->d3d11_, error)) return nullptr;
    qdx::host::SetD3D11Device(host->d3d11_.Get());
  } else if (options.device == HostDevice::D3D9) {
    if (!CreateD3D9(&host->d3d9_, error)) return nullptr;
    qdx::host::SetD3D9Device(host->d3d9_.Get());
  }
  qdx::host::SetLogEcho(options.log);
  for (const RuntimeFault& fault : options.faults) {
    // Zero means that the script was accepted. The first one refused ends Create, and later ones
    // are not tried.
    if (amfrt_fault_add(fault.method.c_str(), fault.nthCall, fault.repeat, fault.result, 0) != 0) {
      *error = "the runtime has no method " + fault.method + " to script";
      return nullptr;
    }
  }
  return host;
}

HostEnvironment::~HostEnvironment() {
  qdx::host::Reset();
  qdx::gpusurvey::Reset();
  winapi_machine_reset();
}

uint32_t HostEnvironment::frameKind() const {
  // HostDevice::None takes the second branch too.
  return device_ == HostDevice::D3D11 ? kFrameKindD3D11Texture : kFrameKindD3D9Surface;
}

}  // namespace qdxplay

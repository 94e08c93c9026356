// The machine a decoder runs on in tests, as the host and the system show it: the host's
// shared Direct3D devices with their descriptions, and the simulated display adapters and
// video controllers that the eligibility checks look at.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "qdx/ref_ptr.h"

namespace decoder_test {

enum class HostDevice { kNone, kD3D9, kD3D11, kBoth };

struct Machine {
  HostDevice device = HostDevice::kD3D11;
  uint32_t vendorId = 0x1002;
  uint32_t deviceId = 0x73BF;
  const char* adapterName = "AMD Radeon RX 6800 XT";
  const WCHAR* driverVersion = W("31.0.21001.45002");
  // Display adapters for a host without a device: "AMD" or "NVIDIA".
  const char* displayMaker = "AMD";
};

class HostMachine {
 public:
  HostMachine() = default;
  ~HostMachine() { Release(); }
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  // Replaces the machine; false when a device could not be made.
  bool Use(const Machine& machine);
  // Takes the devices away from the host and releases them.
  void Release();

  IDirect3DDevice9* d3d9() const { return d3d9_.Get(); }
  ID3D11Device* d3d11() const { return d3d11_.Get(); }

 private:
  qdx::ComPtr<IDirect3D9> direct3d9_;
  qdx::ComPtr<IDirect3DDevice9> d3d9_;
  qdx::ComPtr<ID3D11Device> d3d11_;
};

}  // namespace decoder_test

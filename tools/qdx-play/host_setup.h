// The host that qdx-play stands for while the plug-in runs: the Direct3D device it shares
// through the host service stand-in, and the stand-ins put back to their start (ample video
// memory in GpuSurvey). The machine behind the device is described by machine_setup.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "qdx/ref_ptr.h"

namespace qdxplay {

enum class HostDevice {
  D3D11,  // a Direct3D 11 device (the default)
  D3D9,   // a Direct3D 9 device created multithreaded
  None,   // no device: the plug-in scans the display adapters and the runtime makes its own
};

// A fault script of the AMF runtime stand-in (amfrt_control.h): calls nthCall to
// nthCall + repeat - 1 of the method give `result`.
struct RuntimeFault {
  std::string method;  // e.g. "AMFContext::AllocSurface"
  long nthCall = 1;
  long repeat = 1;
  int result = 1;  // AMF_FAIL
};

struct HostOptions {
  HostDevice device = HostDevice::D3D11;
  bool log = false;                  // echo the plug-in's log lines to standard error
  std::vector<RuntimeFault> faults;  // scripted in the runtime before the plug-in is loaded
};

class HostEnvironment {
 public:
  // Null with a message when a device cannot be made or a fault script is refused.
  static std::unique_ptr<HostEnvironment> Create(const HostOptions& options, std::string* error);
  // Puts the stand-ins back as they were; the devices go when nothing else holds them.
  ~HostEnvironment();
  HostEnvironment(const HostEnvironment&) = delete;
  HostEnvironment& operator=(const HostEnvironment&) = delete;

  // The kind of frame the plug-in delivers on this host: 8 (Direct3D 11 texture) or 5 (Direct3D 9
  // surface; also without a device, when the runtime decodes on a Direct3D 9 device of its own).
  uint32_t frameKind() const;
  // The shared devices, or null; for DescribeMachine.
  IDirect3DDevice9* d3d9() const { return d3d9_.Get(); }
  ID3D11Device* d3d11() const { return d3d11_.Get(); }

 private:
  explicit HostEnvironment(HostDevice device) : device_(device) {}

  HostDevice device_;
  qdx::ComPtr<ID3D11Device> d3d11_;
  qdx::ComPtr<IDirect3DDevice9> d3d9_;
};

}  // namespace qdxplay

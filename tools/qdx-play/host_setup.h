// The host and machine that qdx-play stands for while the plug-in decodes: the shared
// Direct3D device with its description in the host service stand-in, an AMD adapter and
// driver in the simulated machine, and ample video memory in the GpuSurvey stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/ref_ptr.h"

namespace qdxplay {

enum class HostDevice {
  D3D11,  // a Direct3D 11 device (the default)
  D3D9,   // a Direct3D 9 device created multithreaded
  None,   // no device: the plug-in scans the display adapters and the runtime makes its own
};

struct HostOptions {
  HostDevice device = HostDevice::D3D11;
  bool log = false;  // echo the plug-in's log lines to standard error
};

class HostEnvironment {
 public:
  // Null with a message when a device cannot be made.
  static std::unique_ptr<HostEnvironment> Create(const HostOptions& options, std::string* error);
  // Puts the stand-ins back as they were; the devices go when nothing else holds them.
  ~HostEnvironment();
  HostEnvironment(const HostEnvironment&) = delete;
  HostEnvironment& operator=(const HostEnvironment&) = delete;

  // The kind of frame the plug-in delivers on this host: 8 (Direct3D 11 texture) or 5 (Direct3D 9
  // surface; also without a device, when the runtime decodes on a Direct3D 9 device of its own).
  uint32_t frameKind() const;
  const char* deviceName() const;

 private:
  explicit HostEnvironment(HostDevice device) : device_(device) {}

  HostDevice device_;
  qdx::ComPtr<ID3D11Device> d3d11_;
  qdx::ComPtr<IDirect3DDevice9> d3d9_;
};

}  // namespace qdxplay

/*
 * Sets up in order of dependence: the machine is described on the environment's devices, and Find
 * needs the export that Load resolves.
 */
#include "plugin_host.h"

namespace qdxplay {

bool PluginHost::Open(const HostOptions& host, const MachineOptions& machine, uint32_t fourcc,
                      std::string* error) {
  environment = HostEnvironment::Create(host, error);
  if (!environment) return false;
  DescribeMachine(machine, environment->d3d9(), environment->d3d11());
  if (!plugin.Load(error)) return false;
  descriptor = plugin.Find(fourcc, error);
  return descriptor != nullptr;
}

}  // namespace qdxplay

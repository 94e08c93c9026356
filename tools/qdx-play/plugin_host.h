// What a decoding mode sets up before its first decoder: the host's device, the machine
// described on it, and the plug-in loaded with the catalogue record for the stream type.
// The members end in reverse order: the plug-in is unloaded before the device goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host_setup.h"
#include "machine_setup.h"
#include "plugin_loader.h"

namespace qdxplay {

struct PluginHost {
  std::unique_ptr<HostEnvironment> environment;
  PluginLibrary plugin;
  const DecoderDescriptor* descriptor = nullptr;

  // False with a message when the device, the plug-in or a record for `fourcc` is missing.
  bool Open(const HostOptions& host, const MachineOptions& machine, uint32_t fourcc, std::string* error);
};

}  // namespace qdxplay

// The machine that qdx-play stands for, from its command line: the adapter behind the
// host's shared device and its driver, the display adapters, which device the host
// shares, and whether the plug-in's log is shown. The modes that set up a host (-i FILE,
// --check) read these options alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qdxplay {

struct DisplayOption {
  std::string deviceName;   // e.g. \\.\DISPLAY1
  std::string description;  // e.g. the product name
  DWORD stateFlags = 0;     // DISPLAY_DEVICE_* bits
};

// By default an adapter and driver that the plug-in admits.
struct MachineOptions {
  std::string adapterName = "AMD Radeon RX 580 Series";
  std::string secondName;  // the second name of a Direct3D 9 device's description
  uint32_t vendorId = 0x1002;
  uint32_t deviceId = 0x67DF;
  // The DriverVersion of the video controller whose PNPDeviceID names the adapter.
  std::string driverVersion = "31.0.21001.45002";
  // Empty: one display adapter, attached and primary, described by adapterName.
  std::vector<DisplayOption> displays;
};

struct HostOptions;

// The options that ParseHostOption reads, for the --help text of the modes that take them.
#define QDX_PLAY_HOST_OPTIONS_USAGE \
  "HOST OPTIONS\n" \
  "  --d3d9                 share a Direct3D 9 device instead of a Direct3D 11 one\n" \
  "  --no-device            share no device (the plug-in then scans the display adapters)\n" \
  "  --adapter-name TEXT    the adapter's name in the device's description\n" \
  "                         (default \"AMD Radeon RX 580 Series\")\n" \
  "  --second-name TEXT     the second name in a Direct3D 9 device's description (default empty)\n" \
  "  --vendor-id N          the adapter's PCI vendor id (default 0x1002, AMD)\n" \
  "  --device-id N          the adapter's PCI device id (default 0x67DF)\n" \
  "  --driver-version TEXT  the DriverVersion that WMI reports for the adapter, whose PNPDeviceID\n" \
  "                         is PCI\\VEN_<vendor>&DEV_<device>&... (default 31.0.21001.45002)\n" \
  "  --display NAME,DESCRIPTION,FLAGS\n" \
  "                         a display adapter, in the order given (repeatable); FLAGS are the\n" \
  "                         DISPLAY_DEVICE bits, 1 attached to the desktop, 4 primary (default:\n" \
  "                         \\\\.\\DISPLAY1, described by the adapter's name, flags 5)\n" \
  "  --log                  show the plug-in's log\n" \
  "  --fault METHOD,NTH[,REPEAT[,RESULT]]\n" \
  "                         the runtime stand-in gives RESULT (default 1, AMF_FAIL) from calls NTH\n" \
  "                         to NTH+REPEAT-1 (default 1) of METHOD, e.g. AMFComponent::SubmitInput\n" \
  "                         (repeatable)\n"

enum class HostOptionParse {
  kNotHostOption,
  kTaken,    // *index is now at the option's last word
  kInvalid,  // *error says why
};

// Reads the option that starts at args[*index]: --d3d9, --no-device, --log and --fault into
// `host`, the machine's description into `machine`.
HostOptionParse ParseHostOption(const std::vector<std::string>& args, size_t* index, HostOptions* host,
                                MachineOptions* machine, std::string* error);

// Describes the machine to the simulated machine (display adapters, video controllers) and
// the adapter behind each given device (either may be null) to the host stand-in, in
// place of what was described before.
void DescribeMachine(const MachineOptions& machine, IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device);

}  // namespace qdxplay

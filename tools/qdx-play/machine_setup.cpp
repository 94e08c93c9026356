/*
 * Turns command-line options into a description of the simulated machine and installs it.
 * ParseHostOption takes one option at a time and fills HostOptions and MachineOptions; options
 * with a value go through a table of parsers. DescribeMachine later hands the result to the
 * Windows API and to the host service, and needs the devices to exist already if their
 * descriptions are to be set. Names stay in UTF-8 until then and are converted for each receiver,
 * to UTF-16 or the ANSI code page.
 */
#include "machine_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_control.h"
#include "host_setup.h"
#include "winapi_machine.h"

namespace qdxplay {

namespace {

using WideText = std::basic_string<WCHAR>;

WideText Utf8ToWide(const std::string& text) {
  // UTF-8 never needs more UTF-16 units than it has bytes, so this size is enough: "é" is two
  // bytes and one unit. Empty or failed conversions give an empty string.
  WideText wide(text.size(), 0);
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(units > 0 ? units : 0);
  return wide;
}

// The host's descriptions hold names in the system's ANSI code page.
std::string Utf8ToAnsi(const std::string& text) {
  const WideText wide = Utf8ToWide(text);
  // Two bytes per unit leave room for a double-byte code page; the string is then cut to what was
  // written.
  std::string ansi(2 * wide.size(), 0);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(),
                                        static_cast<int>(ansi.size()), nullptr, nullptr);
  ansi.resize(bytes > 0 ? bytes : 0);
  return ansi;
}

// One byte stays free for the terminator.
constexpr size_t kMaxNameBytes = sizeof(D3DDeviceInfo{}.adapterName) - 1;

bool ParseName(const std::string& value, std::string* name, std::string* error) {
  // The limit applies to the ANSI form, which is what Description copies, while the UTF-8 form is
  // what gets stored.
  if (Utf8ToAnsi(value).size() > kMaxNameBytes) {
    *error = "takes a name of at most " + std::to_string(kMaxNameBytes) + " characters";
    return false;
  }
  *name = value;
  return true;
}

// Decimal, or hexadecimal after 0x.
bool ParseUnsigned32(const std::string& value, uint32_t* number, std::string* error) {
  *error = "takes a number from 0 to 0xFFFFFFFF, decimal or 0x-hexadecimal";
  // A bare "0x" does not count as hexadecimal and then fails the digit check on its "x". A leading
  // zero has no meaning: "010" is 10.
  const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  const std::string digits = hex ? value.substr(2) : value;
  // strtoull would also accept spaces, a sign or a second prefix, and would wrap "-1" to a huge
  // value, so only plain digits get through.
  if (digits.empty() ||
      digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return false;
  // strtoull sets errno on overflow but never clears it, so an old value would look like a
  // failure.
  errno = 0;
  const unsigned long long parsed = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno != 0 || parsed > 0xFFFFFFFFull) return false;
  *number = static_cast<uint32_t>(parsed);
  // The message was set in advance for all the early returns, so success has to remove it.
  error->clear();
  return true;
}

// NAME,DESCRIPTION,FLAGS: the name ends at the first comma and the flags begin after the
// last, so that a description may hold commas of its own.
bool ParseDisplay(const std::string& value, std::vector<DisplayOption>* displays, std::string* error) {
  const size_t first = value.find(',');
  const size_t last = value.rfind(',');
  // True for no comma and for a single one; at least two are needed.
  if (first == std::string::npos || first == last) {
    *error = "takes NAME,DESCRIPTION,FLAGS";
    return false;
  }
  DisplayOption display;
  display.deviceName = value.substr(0, first);
  // "A,Card, rev 2,5" gives the name "A", the description "Card, rev 2" and the flags 5.
  display.description = value.substr(first + 1, last - first - 1);
  uint32_t flags = 0;
  if (!ParseUnsigned32(value.substr(last + 1), &flags, error)) {
    *error = "takes NAME,DESCRIPTION,FLAGS with FLAGS a number";
    return false;
  }
  display.stateFlags = flags;
  displays->push_back(std::move(display));
  return true;
}

// METHOD,NTH[,REPEAT[,RESULT]], each number decimal or 0x-hexadecimal; NTH and REPEAT from 1.
bool ParseFault(const std::string& value, std::vector<RuntimeFault>* faults) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t comma = value.find(',', start);
    // Empty pieces are kept, so "M,1," has three parts and fails on the last, which is no number.
    parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Values for the parts left out: "M,3" makes the third call of M fail once, with result 1.
  uint32_t numbers[3] = {1, 1, 1};
  bool valid = parts.size() >= 2 && parts.size() <= 4 && !parts[0].empty();
  std::string unused;
  for (size_t i = 1; valid && i < parts.size(); ++i)
    valid = ParseUnsigned32(parts[i], &numbers[i - 1], &unused);
  // NTH and REPEAT must fit a long, which has 32 bits on Windows. RESULT may use all 32 bits, so
  // 0x80004005 becomes a negative int.
  if (!valid || numbers[0] == 0 || numbers[1] == 0 || numbers[0] > 0x7FFFFFFF || numbers[1] > 0x7FFFFFFF)
    return false;
  faults->push_back({parts[0], long(numbers[0]), long(numbers[1]), int(numbers[2])});
  return true;
}

// The machine options that take a value, each with the parser of its value.
struct ValueOption {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  bool (*parse)(const std::string& value, MachineOptions* machine, std::string* error);
};

// clang-format off
const ValueOption kValueOptions[] = {
    {"--adapter-name",
     [](const std::string& value, MachineOptions* machine, std::string* error) {
       return ParseName(value, &machine->adapterName, error);
     }},
    {"--second-name",
     [](const std::string& value, MachineOptions* machine, std::string* error) {
       return ParseName(value, &machine->secondName, error);
     }},
    {"--vendor-id",
     [](const std::string& value, MachineOptions* machine, std::string* error) {
       return ParseUnsigned32(value, &machine->vendorId, error);
     }},
    {"--device-id",
     [](const std::string& value, MachineOptions* machine, std::string* error) {
       return ParseUnsigned32(value, &machine->deviceId, error);
     }},
    {"--driver-version",
     [](const std::string& value, MachineOptions* machine, std::string*) {
       // Any text is accepted, an empty one included.
       machine->driverVersion = value;
       return true;
     }},
    {"--display",
     [](const std::string& value, MachineOptions* machine, std::string* error) {
       // Each use adds a display, whereas repeating one of the other options replaces its earlier
       // value.
       return ParseDisplay(value, &machine->displays, error);
     }},
};
// clang-format on

const ValueOption* FindValueOption(const std::string& name) {
  for (const ValueOption& option : kValueOptions)
    if (name == option.name) return &option;
  return nullptr;
}

void SetDisplayAdapters(const MachineOptions& machine) {
  std::vector<DisplayOption> displays = machine.displays;
  if (displays.empty()) {
    // With no --display given, the adapter itself becomes the one display, primary and attached to
    // the desktop.
    displays.push_back({"\\\\.\\DISPLAY1", machine.adapterName,
                        DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE});
  }
  std::vector<WideText> texts;
  // Two strings per display. The reserve is needed for correctness: the pointers taken below would
  // dangle if the vector grew, since short strings keep their characters inside the moved object.
  texts.reserve(2 * displays.size());
  std::vector<WinapiDisplayAdapter> adapters;
  for (const DisplayOption& display : displays) {
    const WCHAR* name = texts.emplace_back(Utf8ToWide(display.deviceName)).c_str();
    const WCHAR* description = texts.emplace_back(Utf8ToWide(display.description)).c_str();
    adapters.push_back({name, description, display.stateFlags});
  }
  winapi_machine_set_display_adapters(adapters.data(), static_cast<unsigned>(adapters.size()));
}

// The adapter's video controller, with a Plug and Play id as Windows spells it.
void SetVideoController(const MachineOptions& machine) {
  char pnpDeviceId[96];
  // Vendor 0x1002 and device 0x67DF begin it with PCI\VEN_1002&DEV_67DF. Even with eight digits
  // for each id the text is 70 characters, which fits.
  std::snprintf(pnpDeviceId, sizeof pnpDeviceId,
                "PCI\\VEN_%04X&DEV_%04X&SUBSYS_00000000&REV_00\\4&1A2B3C4D&0&0008",
                static_cast<unsigned>(machine.vendorId), static_cast<unsigned>(machine.deviceId));
  const WideText id = Utf8ToWide(pnpDeviceId);
  const WideText version = Utf8ToWide(machine.driverVersion);
  const WinapiVideoController controller = {id.c_str(), version.c_str()};
  winapi_machine_set_video_controllers(&controller, 1);
}

D3DDeviceInfo Description(const MachineOptions& machine, bool withSecondName) {
  D3DDeviceInfo info = {};
  info.vendorId = machine.vendorId;
  info.deviceId = machine.deviceId;
  const std::string adapterName = Utf8ToAnsi(machine.adapterName);
  // strncpy adds no terminator when it fills its count; the zeroed struct supplies it in the last
  // byte.
  std::strncpy(info.adapterName, adapterName.c_str(), sizeof info.adapterName - 1);
  if (withSecondName) {
    const std::string secondName = Utf8ToAnsi(machine.secondName);
    std::strncpy(info.secondName, secondName.c_str(), sizeof info.secondName - 1);
  }
  return info;
}

}  // namespace

// On kTaken the index rests on the last argument used, so the caller still steps past it. The
// other results leave it unchanged, and kNotHostOption sets no message.
HostOptionParse ParseHostOption(const std::vector<std::string>& args, size_t* index, HostOptions* host,
                                MachineOptions* machine, std::string* error) {
  const std::string& option = args[*index];
  if (option == "--d3d9") {
    host->device = HostDevice::D3D9;
  } else if (option == "--no-device") {
    host->device = HostDevice::None;
  } else if (option == "--log") {
    host->log = true;
  } else if (option == "--fault") {
    if (*index + 1 >= args.size() || !ParseFault(args[*index + 1], &host->faults)) {
      *error = option + " takes METHOD,NTH[,REPEAT[,RESULT]] with NTH and REPEAT from 1";
      return HostOptionParse::kInvalid;
    }
    ++*index;
  } else if (const ValueOption* valueOption = FindValueOption(option)) {
    // The next argument is taken as the value even when it looks like an option.
    if (*index + 1 >= args.size()) {
      *error = option + " takes a value";
      return HostOptionParse::kInvalid;
    }
    if (!valueOption->parse(args[*index + 1], machine, error)) {
      *error = option + " " + *error;
      return HostOptionParse::kInvalid;
    }
    ++*index;
  } else {
    return HostOptionParse::kNotHostOption;
  }
  return HostOptionParse::kTaken;
}

void DescribeMachine(const MachineOptions& machine, IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device) {
  // Clears what an earlier call installed before the new description goes in.
  winapi_machine_reset();
  SetDisplayAdapters(machine);
  SetVideoController(machine);
  if (d3d9Device) {
    const D3DDeviceInfo info = Description(machine, true);
    qdx::host::SetD3D9DeviceInfo(d3d9Device, &info);
  }
  if (d3d11Device) {
    // The second name is left empty for Direct3D 11; only the Direct3D 9 description carries it.
    const D3DDeviceInfo info = Description(machine, false);
    qdx::host::SetD3D11DeviceInfo(d3d11Device, &info);
  }
}

}  // namespace qdxplay

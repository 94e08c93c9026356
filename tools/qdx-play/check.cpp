// qdx-play --check: would the plug-in decode on this machine? Runs the adapter and driver
// admission of decoder initialisation for the machine that the host options describe,
// with the host's shared device fetched as the plug-in fetches it, and decodes nothing.
#include <cstdio>

#include "eligibility/eligibility.h"
#include "host_control.h"
#include "host_setup.h"
#include "machine_setup.h"
#include "modes.h"
#include "platform/host_services.h"

namespace qdxplay {

const char kCheckUsage[] =
    "qdx-play --check [HOST OPTIONS]\n"
    "  Runs the plug-in's adapter and driver checks as decoder initialisation runs them, for the\n"
    "  machine that the host options describe, and prints on its last line \"admitted\",\n"
    "  \"refused 0x11000042\" (the host error code) or \"refused (no code)\". With --log the\n"
    "  plug-in's log lines come first.\n"
    "  Exit: 0 admitted, 1 error, 2 refused.\n" QDX_PLAY_HOST_OPTIONS_USAGE;

namespace {

constexpr int kCheckAdmitted = 0;
constexpr int kCheckError = 1;
constexpr int kCheckRefused = 2;

bool ParseCheckOptions(const std::vector<std::string>& args, HostOptions* host, MachineOptions* machine) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--check") continue;
    std::string error;
    switch (ParseHostOption(args, &i, host, machine, &error)) {
      case HostOptionParse::kTaken:
        continue;
      case HostOptionParse::kInvalid:
        std::fprintf(stderr, "qdx-play: %s\n", error.c_str());
        return false;
      case HostOptionParse::kNotHostOption:
        std::fprintf(stderr, "qdx-play: --check does not take %s\n", args[i].c_str());
        return false;
    }
  }
  return true;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
  HostOptions host;
  MachineOptions machine;
  if (!ParseCheckOptions(args, &host, &machine)) return kCheckError;
  const bool showLog = host.log;
  host.log = false;  // the lines are printed below, before the verdict, not echoed as they come
  std::string error;
  const std::unique_ptr<HostEnvironment> environment = HostEnvironment::Create(host, &error);
  if (!environment) {
    std::fprintf(stderr, "qdx-play: %s\n", error.c_str());
    return kCheckError;
  }

  IDirect3DDevice9* d3d9Device = nullptr;
  ID3D11Device* d3d11Device = nullptr;
  HostGetD3D9Device(&d3d9Device);
  HostGetD3D11Device(&d3d11Device);
  DescribeMachine(machine, d3d9Device, d3d11Device);
  qdx::host::ClearLog();

  uint32_t lastError = 0;
  const int admitted = CheckAdapterEligibility(d3d9Device, d3d11Device, &lastError);
  if (showLog) {
    for (const std::string& line : qdx::host::LogLines()) std::printf("%s\n", line.c_str());
  }
  if (admitted) {
    std::puts("admitted");
    return kCheckAdmitted;
  }
  if (lastError != 0)
    std::printf("refused 0x%08x\n", static_cast<unsigned>(lastError));
  else
    std::puts("refused (no code)");
  return kCheckRefused;
}

}  // namespace qdxplay

// The control interface of host_control.h over the shared state.
#include "host_state.h"

namespace qdx::host {

// The first caller builds the instance, and C++ runs that initialisation only once even when
// threads race here, so callers need no lock before they reach the mutex inside it.
HostState& State() {
  static HostState* state = new HostState();  // outlives the plug-in's last log at unload
  return *state;
}

// Converts while holding the lock, which works because ToUtf8 does not take the mutex; std::mutex
// is not recursive, so a helper that locked it again would deadlock.
std::vector<std::string> LogLines() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::vector<std::string> lines;
  lines.reserve(state.logLines.size());
  for (const WideString& line : state.logLines) lines.push_back(ToUtf8(line));
  return lines;
}

std::vector<WideString> WideLogLines() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.logLines;
}

void ClearLog() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.logLines.clear();
}

void SetLogEcho(bool enabled) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.echo = enabled;
}

void SetHostDirectory(const WCHAR* directory) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Null becomes an empty string, which HostGetDirectory takes as the request for
  // ModuleDirectory(); passing an empty string therefore has the same effect.
  state.directory = directory ? directory : WideString();
}

void SetD3D9Device(IDirect3DDevice9* device) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.d3d9Device = device;
}

void SetD3D11Device(ID3D11Device* device) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.d3d11Device = device;
}

namespace {

template <class Device>
void SetDescription(std::map<const Device*, D3DDeviceInfo>& records, const Device* device,
                    const D3DDeviceInfo* info) {
  // The caller must hold the mutex. Assigning to a known device overwrites its record at the same
  // address, while erasing frees the record, so a pointer that DescribeDevice returned earlier
  // must no longer be used.
  if (info)
    records[device] = *info;
  else
    records.erase(device);
}

}  // namespace

void SetD3D9DeviceInfo(IDirect3DDevice9* device, const D3DDeviceInfo* info) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  SetDescription(state.d3d9Infos, device, info);
}

void SetD3D11DeviceInfo(ID3D11Device* device, const D3DDeviceInfo* info) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  SetDescription(state.d3d11Infos, device, info);
}

ServiceCalls Calls() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.calls;
}

// A call that is already sleeping keeps the delay it copied; the new value applies to calls that
// start afterwards.
void SetDeviceInfoDelay(unsigned milliseconds) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.deviceInfoDelayMs = milliseconds;
}

// Stays 0 as long as the delay is 0, because DescribeDevice counts overlapping calls only on its
// delayed path.
unsigned MaxConcurrentDeviceInfoCalls() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.maxConcurrentDeviceInfoCalls;
}

void Reset() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.logLines.clear();
  state.echo = false;
  state.directory.clear();
  state.d3d9Device = nullptr;
  state.d3d11Device = nullptr;
  state.d3d9Infos.clear();
  state.d3d11Infos.clear();
  state.calls = ServiceCalls();
  state.deviceInfoDelayMs = 0;
  // deviceInfoCallsInProgress is left alone because sleeping calls still decrement it when they
  // wake. Were it zeroed with one call asleep, that decrement would wrap the unsigned count to its
  // maximum.
  state.maxConcurrentDeviceInfoCalls = 0;
}

}  // namespace qdx::host

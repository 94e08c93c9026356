// The six services of the host's library, as the plug-in imports them.
#include <cstdio>

#include "host_state.h"

using qdx::host::HostState;
using qdx::host::State;

QDX_HOST_API int HostLog(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting comes before the lock, so a long message does not hold up other services. The
  // stored order is therefore the order in which callers get the mutex.
  qdx::host::WideString message = qdx::host::FormatLogMessage(format, args);
  va_end(args);
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.log;
  if (state.echo) {
    const std::string line = qdx::host::ToUtf8(message);
    // A newline is added only when the message does not end in one; the stored message stays as
    // formatted.
    std::fprintf(stderr, "%s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
  }
  state.logLines.push_back(std::move(message));
  return 1;
}

QDX_HOST_API int HostGetDirectory(WCHAR* buffer, int capacity) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.directory;
  // Refused calls are counted too, since the increment comes first.
  if (!buffer || capacity <= 0) return 0;
  const qdx::host::WideString directory =
      state.directory.empty() ? qdx::host::ModuleDirectory() : state.directory;
  // Cut to the buffer, always NUL-terminated.
  const size_t length = directory.size() < static_cast<size_t>(capacity) ? directory.size() : capacity - 1;
  // With a directory of 10 characters and a capacity of 8, length is 7: seven characters are
  // copied, the terminator goes to buffer[7], and 7 is returned. Capacity 1 leaves just the
  // terminator.
  directory.copy(buffer, length);
  buffer[length] = 0;
  return static_cast<int>(length);
}

QDX_HOST_API int HostGetD3D9Device(IDirect3DDevice9** device) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.d3d9Device;
  if (!device) return 0;
  *device = state.d3d9Device;
  // 1 means that the pointer was written, not that a device exists: with none set, the caller
  // receives null along with 1.
  return 1;
}

QDX_HOST_API int HostGetD3D11Device(ID3D11Device** device) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.d3d11Device;
  if (!device) return 0;
  *device = state.d3d11Device;
  return 1;
}

namespace {

// One description query: counted, slowed down as the control asked, and answered from
// `records`.
template <class Device>
const D3DDeviceInfo* DescribeDevice(unsigned qdx::host::ServiceCalls::*counter,
                                    std::map<const Device*, D3DDeviceInfo> HostState::*records,
                                    const Device* device) {
  HostState& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  ++(state.calls.*counter);
  if (state.deviceInfoDelayMs != 0) {
    const unsigned inProgress = ++state.deviceInfoCallsInProgress;
    // If two calls overlap, the second raises the count to 2 and the maximum records it; if
    // callers take turns, each sees 1.
    if (inProgress > state.maxConcurrentDeviceInfoCalls) state.maxConcurrentDeviceInfoCalls = inProgress;
    const DWORD delay = state.deviceInfoDelayMs;
    // The sleep must run unlocked, or the mutex itself would serialise the calls and the maximum
    // could never pass 1. The delay is copied beforehand because it may change meanwhile.
    lock.unlock();
    Sleep(delay);
    lock.lock();
    --state.deviceInfoCallsInProgress;
  }
  // Looked up after the sleep, so a description set or removed during the delay decides the
  // answer.
  auto it = (state.*records).find(device);
  // The pointer leads into the map and outlives the lock, so it relies on the map's stable record
  // addresses.
  return it == (state.*records).end() ? nullptr : &it->second;
}

}  // namespace

// Shares the in-progress count with GetD3D11DeviceInfo, so one call of each at the same moment
// counts as 2.
QDX_HOST_API const D3DDeviceInfo* GetD3D9DeviceInfo(IDirect3DDevice9* device) {
  return DescribeDevice(&qdx::host::ServiceCalls::d3d9DeviceInfo, &HostState::d3d9Infos,
                        static_cast<const IDirect3DDevice9*>(device));
}

QDX_HOST_API const D3DDeviceInfo* GetD3D11DeviceInfo(ID3D11Device* device) {
  return DescribeDevice(&qdx::host::ServiceCalls::d3d11DeviceInfo, &HostState::d3d11Infos,
                        static_cast<const ID3D11Device*>(device));
}

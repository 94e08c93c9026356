// The state behind the host services and their control: one instance for the process,
// every member guarded by `mutex`.
#pragma once

#include <cstdarg>
#include <map>
#include <mutex>

#include "host_control.h"

namespace qdx::host {

struct HostState {
  std::mutex mutex;
  std::vector<WideString> logLines;
  bool echo = false;
  WideString directory;  // empty: the default
  IDirect3DDevice9* d3d9Device = nullptr;
  ID3D11Device* d3d11Device = nullptr;
  // std::map keeps each record at its address until it is erased.
  std::map<const IDirect3DDevice9*, D3DDeviceInfo> d3d9Infos;
  std::map<const ID3D11Device*, D3DDeviceInfo> d3d11Infos;
  ServiceCalls calls;
  unsigned deviceInfoDelayMs = 0;
  unsigned deviceInfoCallsInProgress = 0;
  unsigned maxConcurrentDeviceInfoCalls = 0;
};

HostState& State();

// Where ZR_Log.DLL itself lies, without trailing separator.
WideString ModuleDirectory();

// One log message: the Windows C runtime's wide printf meaning of `format`.
WideString FormatLogMessage(const WCHAR* format, va_list args);

std::string ToUtf8(const WideString& text);

}  // namespace qdx::host

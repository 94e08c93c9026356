// checkAMDDriver: the driver version behind the host's adapter, read through WMI, must
// not be on driverExclusionList.
#include <objbase.h>

#include <cstring>

#include "eligibility/driver_version.h"
#include "eligibility/eligibility.h"
#include "eligibility/eligibility_log.h"
#include "eligibility/name_text.h"
#include "platform/host_services.h"

namespace {

// A driver version refused on every adapter (no names), or on adapters whose
// upper-cased name contains either of the names. Versions are matched as substrings
// of the text that WMI gives.
struct DriverExclusionRule {
  const char* adapterNames[2];
  const WCHAR* version;
};

const DriverExclusionRule driverExclusionList[] = {
    {{nullptr, nullptr}, W("31.0.12029.10015")},
    {{nullptr, nullptr}, W("31.0.12027.9001")},
    {{nullptr, nullptr}, W("26.20.13002.133")},
    {{"RADEON(TM) RX 550", nullptr}, W("31.0.12044.13002")},
    {{"RADEON 520", nullptr}, W("27.20.14501.28009")},
    {{"RADEON 520", nullptr}, W("27.20.20908.0")},
    {{"RADEON PRO 555X", nullptr}, W("24.20.11016.8001")},
    {{"AMD RADEON R7 250 SERIES", "AMD RADEON R9 200 SERIES"}, W("27.20.20913.2000")},
    {{"RADEON RX 570 SERIES", nullptr}, W("31.0.21902.5")},
    {{"RADEON RX 570 SERIES", nullptr}, W("31.0.14057.2005")},
    {{"RADEON RX 570 SERIES", nullptr}, W("27.20.1034.6")},
    {{"RADEON RX 570 SERIES", nullptr}, W("26.20.15002.61")},
    // The adapters of these three are refused by name before their driver is looked at.
    {{"AMD RADEON(TM) GRAPHICS", "AMD RADEON(TM) VEGA 8 GRAPHICS"}, W("31.0.12044.3")},
    {{"AMD RADEON(TM) GRAPHICS", "AMD RADEON(TM) VEGA 8 GRAPHICS"}, W("31.0.12044.24003")},
    {{"AMD RADEON(TM) GRAPHICS", "AMD RADEON(TM) VEGA 8 GRAPHICS"}, W("31.0.21902.5")},
    {{"AMD RADEON R9 200 SERIES", nullptr}, W("27.20.14501.18003")},
    {{"RADEON RX 580 SERIES", nullptr}, W("26.20.13001.9005")},
    {{"RADEON RX 5500M", nullptr}, W("26.20.14030.2002")},
    {{"AMD RADEON RX 6600 XT", nullptr}, W("27.20.22016.2")},
};

bool RuleHits(const DriverExclusionRule& rule, const char* upperName, const WCHAR* version) {
  if (!wcsstr(version, rule.version)) return false;
  if (!rule.adapterNames[0]) return true;
  for (const char* adapterName : rule.adapterNames)
    if (adapterName && strstr(upperName, adapterName)) return true;
  return false;
}

bool IsExcluded(const char* upperName, const WCHAR* version) {
  for (const DriverExclusionRule& rule : driverExclusionList)
    if (RuleHits(rule, upperName, version)) return true;
  return false;
}

const D3DDeviceInfo* deviceInfo(ID3D11Device* d3d11Device, IDirect3DDevice9* d3d9Device) {
  if (d3d11Device) return GetD3D11DeviceInfo(d3d11Device);
  if (d3d9Device) return GetD3D9DeviceInfo(d3d9Device);
  return nullptr;
}

// The WMI query in a single-threaded apartment of its own; getAMDDriverVersion ends
// with the CoUninitialize that balances a successful CoInitialize. A thread already in
// the multithreaded apartment cannot enter one, and its driver is not judged.
bool ReadDriverVersion(WideString& version, uint32_t deviceId) {
  if (FAILED(CoInitialize(nullptr))) {
    LogErrorSite(kDecoderUnit, 249);
    return false;
  }
  return getAMDDriverVersion(version, deviceId);
}

// The refusal names the adapter as the host reported it.
int refuse(const D3DDeviceInfo& info, const WideString& version) {
  char adapterName[kWorkingNameUnits];
  WCHAR wideName[kWorkingNameUnits];
  CopyHostText(adapterName, info.adapterName, sizeof(info.adapterName));
  HostLog(W("This Driver Name %s and Version %s can not gpu decoding"), ansiToWide(wideName, adapterName),
          version.c_str());
  return 0;
}

}  // namespace

int checkAMDDriver(ID3D11Device* d3d11Device, IDirect3DDevice9* d3d9Device) {
  const D3DDeviceInfo* info = deviceInfo(d3d11Device, d3d9Device);
  if (!info) {
    LogErrorSite(W("checkAMDDriver"), 373);
    return 0;
  }
  char upperName[kWorkingNameUnits];
  CopyHostText(upperName, info->adapterName, sizeof(info->adapterName));
  UpperCaseAscii(upperName);

  WideString version;
  if (!ReadDriverVersion(version, info->deviceId)) {
    LogErrorSite(kDecoderUnit, 383);
    return refuse(*info, version);
  }
  if (IsExcluded(upperName, version.c_str())) return refuse(*info, version);
  WCHAR wideName[kWorkingNameUnits];
  HostLog(W("This driver name is %s and version is %s"), ansiToWide(wideName, upperName), version.c_str());
  return 1;
}

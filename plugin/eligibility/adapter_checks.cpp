// The adapter behind the host's shared Direct3D device: AMD's, and not one of the
// refused names.
#include "eligibility/device_names.h"
#include "eligibility/eligibility.h"
#include "eligibility/name_text.h"
#include "platform/host_services.h"

namespace {

constexpr uint32_t kAmdVendorId = 0x1002;

}  // namespace

int checkAMDD3D11(ID3D11Device* device) {
  const D3DDeviceInfo* info = GetD3D11DeviceInfo(device);
  if (!info) {
    HostLog(W("checkAMDD3D11 error %d"), 133);
    return 0;
  }
  if (info->vendorId != kAmdVendorId) {
    HostLog(W("checkAMDD3D11 error vendor 0x%08x not support %d"), info->vendorId, 137);
    return 0;
  }
  WCHAR adapterName[kWorkingNameUnits];
  MakeUpperWideName(adapterName, info->adapterName, sizeof(info->adapterName));
  if (checkAMDDeviceName(adapterName) == 1) return 1;
  HostLog(W("checkAMDD3D11 error device %ls not support %d"), adapterName, 146);
  return 0;
}

int checkAMDD3D9(IDirect3DDevice9* device) {
  const D3DDeviceInfo* info = GetD3D9DeviceInfo(device);
  if (!info) {
    HostLog(W("checkAMDD3D9 error %d"), 182);
    return 0;
  }
  if (info->vendorId != kAmdVendorId) {
    HostLog(W("checkAMDD3D9 error vendor 0x%08x not support %d"), info->vendorId, 186);
    return 0;
  }
  WCHAR secondName[kWorkingNameUnits];
  WCHAR adapterName[kWorkingNameUnits];
  MakeUpperWideName(secondName, info->secondName, sizeof(info->secondName));
  MakeUpperWideName(adapterName, info->adapterName, sizeof(info->adapterName));
  if (checkAMDDeviceName(secondName) == 1 && checkAMDDeviceName(adapterName) == 1) return 1;
  // One refusal line for both checks; it names the adapter even when the second name
  // was the one refused.
  HostLog(W("checkAMDD3D11 error device %ls not support %d"), adapterName, 198);
  return 0;
}

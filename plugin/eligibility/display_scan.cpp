// Without a host device: no display adapter attached to the desktop may be Intel's or
// NVIDIA's. The scan does not look for an AMD adapter.
#include "eligibility/eligibility.h"
#include "eligibility/name_text.h"
#include "platform/host_services.h"

namespace {

// The makers named in a device name or description, tested in this order.
const WCHAR* const kRefusedMakers[] = {W("INTEL"), W("NVIDIA")};

bool NamesRefusedMaker(const WCHAR* text) {
  for (const WCHAR* maker : kRefusedMakers)
    if (wcsstr(text, maker)) return true;
  return false;
}

}  // namespace

int checkAMDCard() {
  int result = 1;
  HostLog(W("[CAMFDecoder]checkAMDCard begin"));
  DISPLAY_DEVICEW adapter;
  for (DWORD index = 0;; ++index) {
    adapter = {};
    adapter.cb = sizeof(adapter);
    if (!EnumDisplayDevicesW(nullptr, index, &adapter, 0)) break;
    if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;

    WCHAR name[kWorkingNameUnits];
    WCHAR description[kWorkingNameUnits];
    CopyWideField(name, adapter.DeviceName, sizeof(adapter.DeviceName) / sizeof(WCHAR));
    CopyWideField(description, adapter.DeviceString, sizeof(adapter.DeviceString) / sizeof(WCHAR));
    UpperCaseAscii(name);
    UpperCaseAscii(description);
    if (NamesRefusedMaker(name) || NamesRefusedMaker(description)) result = 0;
    // Once one adapter is refused, every attached adapter after it is named as well.
    if (result == 0) HostLog(W("[CAMFDecoder]AMD can not support %ls card"), name);
  }
  HostLog(W("[CAMFDecoder]checkAMDCard end"));
  return result;
}

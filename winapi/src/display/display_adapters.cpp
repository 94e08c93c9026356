// EnumDisplayDevicesW over the display adapters that tests set.
#include "display_adapters.h"

#include <mutex>
#include <string>
#include <vector>

#include "winapi_machine.h"
#include "windows.h"

namespace winapi_machine {
namespace {

struct DisplayAdapter {
  std::basic_string<WCHAR> deviceName;
  std::basic_string<WCHAR> description;
  DWORD stateFlags;
};

// Guards g_adapters, which tests may replace or clear while another thread enumerates it.
std::mutex g_adaptersMutex;
std::vector<DisplayAdapter> g_adapters;

// Building a string from a null pointer is undefined, so a null text becomes an empty one.
std::basic_string<WCHAR> TextOrEmpty(const WCHAR* text) { return text ? text : u""; }

// Copies `text` into a field of N units, cut to leave room for the NUL, as Windows does.
template <size_t N>
void FillField(WCHAR (&field)[N], const std::basic_string<WCHAR>& text) {
  // With N = 32, a text of 40 units is cut to 31 and the NUL goes into field[31].
  const size_t length = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, length);
  field[length] = 0;
}

}  // namespace

void ClearDisplayAdapters() {
  std::lock_guard<std::mutex> lock(g_adaptersMutex);
  g_adapters.clear();
}

}  // namespace winapi_machine

extern "C" WINAPI_EXPORT BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice,
                                                  DWORD flags) {
  using namespace winapi_machine;
  // Monitors of an adapter (a non-null `device`) are not simulated.
  if (device || !displayDevice || displayDevice->cb < sizeof(DISPLAY_DEVICEW)) return FALSE;
  // Held until the return, because `adapter` refers into the vector and a concurrent set or clear
  // would leave it dangling.
  std::lock_guard<std::mutex> lock(g_adaptersMutex);
  // With two adapters, index 2 gives FALSE, which ends a caller's loop that counts up from 0.
  if (index >= g_adapters.size()) return FALSE;
  const DisplayAdapter& adapter = g_adapters[index];
  FillField(displayDevice->DeviceName, adapter.deviceName);
  FillField(displayDevice->DeviceString, adapter.description);
  displayDevice->StateFlags = adapter.stateFlags;
  FillField(displayDevice->DeviceID, u"");
  FillField(displayDevice->DeviceKey, u"");
  return TRUE;
}

extern "C" WINAPI_EXPORT void winapi_machine_set_display_adapters(const WinapiDisplayAdapter* adapters,
                                                                  unsigned count) {
  using namespace winapi_machine;
  // The caller's texts are copied before the lock is taken, so the lock covers only the swap. A
  // count of 0 leaves no adapters.
  std::vector<DisplayAdapter> copies;
  for (unsigned i = 0; i < count; ++i)
    copies.push_back(
        {TextOrEmpty(adapters[i].deviceName), TextOrEmpty(adapters[i].description), adapters[i].stateFlags});
  std::lock_guard<std::mutex> lock(g_adaptersMutex);
  g_adapters = std::move(copies);
}

// Puts the whole simulated machine back to its empty state.
#include "../com/com_security.h"
#include "../display/display_adapters.h"
#include "../wmi/video_controllers.h"
#include "../wmi/wmi_faults.h"
#include "winapi_machine.h"

extern "C" WINAPI_EXPORT void winapi_machine_reset_com_security(void) { winapi_machine::ResetComSecurity(); }

extern "C" WINAPI_EXPORT void winapi_machine_reset(void) {
  winapi_machine::ClearDisplayAdapters();
  winapi_machine::ClearVideoControllers();
  winapi_machine::ClearWmiFaults();
  winapi_machine::ResetComSecurity();
}

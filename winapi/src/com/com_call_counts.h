// Counts of the calling thread's apartment calls, read through winapi_machine_com_calls.
#pragma once

namespace winapi_com {

void CountCoInitialize();
void CountCoUninitialize();

}  // namespace winapi_com

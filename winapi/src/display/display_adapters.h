// The display adapters of the simulated machine.
#pragma once

namespace winapi_machine {

void ClearDisplayAdapters();

}  // namespace winapi_machine

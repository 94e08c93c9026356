// The process-wide COM security state behind CoInitializeSecurity.
#pragma once

namespace winapi_machine {

// Forgets that security was set, so that the next CoInitializeSecurity succeeds.
void ResetComSecurity();

}  // namespace winapi_machine

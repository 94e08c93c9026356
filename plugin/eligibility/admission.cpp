// The adapter and driver admission of decoder initialisation.
#include "eligibility/eligibility.h"
#include "platform/host_errors.h"
#include "platform/host_services.h"

namespace {

// Returns 0 so that a caller can record, log and return the refusal in one statement; lastError
// may be null.
int RefuseAdapter(uint32_t* lastError, const WCHAR* line) {
  if (lastError) *lastError = HostError::kAdapterRefused;
  HostLog(line);
  return 0;
}

}  // namespace

// The Direct3D 9 device decides alone when both are given.
int CheckAdapterEligibility(IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device, uint32_t* lastError) {
  if (d3d9Device) {
    if (!checkAMDD3D9(d3d9Device)) return RefuseAdapter(lastError, W("[CAMFDecoder] checkAMDD3D9 error"));
    // The driver check's result goes back as it is: kAdapterRefused is set only for adapter
    // refusals.
    return checkAMDDriver(nullptr, d3d9Device);
  }
  if (d3d11Device) {
    if (!checkAMDD3D11(d3d11Device)) return RefuseAdapter(lastError, W("[CAMFDecoder] checkAMDD3D11 error"));
    return checkAMDDriver(d3d11Device, nullptr);
  }
  if (!checkAMDCard()) return RefuseAdapter(lastError, W("[CAMFDecoder] checkAMDCard error"));
  return 1;
}

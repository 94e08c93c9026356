// Per-thread COM apartments: CoInitialize, CoInitializeEx and CoUninitialize as Windows
// counts them. Each successful initialisation (S_OK or S_FALSE) needs one CoUninitialize;
// the thread leaves its apartment when the count returns to 0.
#include "apartment.h"
#include "com_call_counts.h"

#include "winapi/com.h"

namespace winapi_com {
namespace {

struct ThreadApartment {
  Apartment kind = Apartment::None;
  unsigned initCount = 0;
};
thread_local ThreadApartment current;

}  // namespace

Apartment CurrentApartment() { return current.kind; }

}  // namespace winapi_com

extern "C" {

WINAPI_EXPORT HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
  using winapi_com::Apartment;
  winapi_com::CountCoInitialize();
  if (reserved) return E_INVALIDARG;
  const Apartment wanted =
      (coInit & COINIT_APARTMENTTHREADED) ? Apartment::SingleThreaded : Apartment::MultiThreaded;
  winapi_com::ThreadApartment& thread = winapi_com::current;
  if (thread.kind == Apartment::None) {
    thread.kind = wanted;
    thread.initCount = 1;
    return S_OK;
  }
  if (thread.kind != wanted) return RPC_E_CHANGED_MODE;
  ++thread.initCount;
  return S_FALSE;
}

WINAPI_EXPORT HRESULT CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

WINAPI_EXPORT void CoUninitialize(void) {
  winapi_com::CountCoUninitialize();
  winapi_com::ThreadApartment& thread = winapi_com::current;
  if (thread.initCount == 0) return;  // not initialised: nothing to undo, as on Windows
  if (--thread.initCount == 0) thread.kind = winapi_com::Apartment::None;
}

}  // extern "C"

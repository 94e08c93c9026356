/*
 * Hands out the query's objects in order; the mutex guards next_, so concurrent callers don't get
 * the same entry.
 */
#include "wbem_enumerator.h"

namespace winapi_machine {

HRESULT STDMETHODCALLTYPE WbemEnumerator::QueryInterface(REFIID riid, void** object) {
  const bool known = riid == IID_IUnknown || riid == IID_IEnumWbemClassObject;
  return winapi_com::AnswerQuery<IEnumWbemClassObject>(known ? this : nullptr, object);
}

HRESULT STDMETHODCALLTYPE WbemEnumerator::Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                               ULONG* returned) {
  if (!objects || !returned) return WBEM_E_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(mutex_);
  ULONG handed = 0;
  for (; handed < count && next_ < objects_.size(); ++handed, ++next_) {
    objects[handed] = objects_[next_].Get();
    // The caller's own reference, to be released by it.
    objects[handed]->AddRef();
  }
  *returned = handed;
  // With 3 objects left and a count of 5, 3 are handed out and WBEM_S_FALSE is returned.
  return handed == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

}  // namespace winapi_machine

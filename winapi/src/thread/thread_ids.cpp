#include "thread_ids.h"

#include <atomic>

#include "winapi/sync.h"

namespace winapi_thread {
namespace {

std::atomic<DWORD> lastId{0};
// 0 until the thread first needs one: threads not made by _beginthreadex get theirs lazily.
thread_local DWORD currentId = 0;

}  // namespace

DWORD NewThreadId() { return lastId.fetch_add(4) + 4; }

void AdoptThreadId(DWORD id) { currentId = id; }

}  // namespace winapi_thread

extern "C" WINAPI_EXPORT DWORD GetCurrentThreadId(void) {
  if (winapi_thread::currentId == 0) winapi_thread::currentId = winapi_thread::NewThreadId();
  return winapi_thread::currentId;
}

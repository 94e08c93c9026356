#include "handle_table.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "winapi_control.h"

namespace winapi_sync {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Waitable>> objects;
  // Handle values are multiples of 4 as on Windows, never null and never reused.
  uintptr_t lastValue = 0x100;
};

// Deliberately never destroyed: threads may still close handles during process exit.
HandleTable& Table() {
  static HandleTable* table = new HandleTable();
  return *table;
}

}  // namespace

HANDLE OpenHandle(std::shared_ptr<Waitable> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.lastValue += 4;
  table.objects.emplace(table.lastValue, std::move(object));
  return reinterpret_cast<HANDLE>(table.lastValue);
}

std::shared_ptr<Waitable> FindHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool CloseOpenHandle(HANDLE handle) {
  std::shared_ptr<Waitable> closed;  // released after the lock, in case it was the last user
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end()) return false;
  closed = std::move(it->second);
  table.objects.erase(it);
  return true;
}

unsigned OpenHandleCount() {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<unsigned>(table.objects.size());
}

}  // namespace winapi_sync

extern "C" WINAPI_EXPORT unsigned winapi_open_handle_count(void) { return winapi_sync::OpenHandleCount(); }

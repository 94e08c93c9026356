#include "records/side_data.h"

#include <cstring>
#include <new>

namespace {

// A deep copy of one entry, or null when an allocation failed. The copy's data is
// null exactly when the source's is.
SideDataEntry* CloneEntry(const SideDataEntry& src) {
  SideDataEntry* entry = new (std::nothrow) SideDataEntry{};
  if (!entry) return nullptr;
  entry->type = src.type;
  entry->size = src.size;
  if (src.data) {
    entry->data = new (std::nothrow) uint8_t[src.size];
    if (!entry->data) {
      delete entry;
      return nullptr;
    }
    std::memcpy(entry->data, src.data, size_t(src.size));
  }
  return entry;
}

// A negative size, or bytes announced without a pointer, cannot be copied.
bool IsCopyable(const SideDataEntry& entry) { return entry.size >= 0 && (entry.data || entry.size == 0); }

// Whether `copy`, a list made here, has the shape of `src`: every entry of src copyable
// into the same place of copy, without a buffer of another size.
bool HasShapeOf(const SideDataList& copy, const SideDataList& src) {
  if (copy.count != src.count) return false;
  for (int32_t i = 0; i < src.count; ++i) {
    const SideDataEntry* source = src.entries ? src.entries[i] : nullptr;
    const SideDataEntry* target = copy.entries[i];
    if (!source || !target) {
      if (source != target) return false;
      continue;
    }
    if (source->size != target->size || !source->data != !target->data || !IsCopyable(*source)) return false;
  }
  return true;
}

}  // namespace

SideDataList* RefillSideDataList(SideDataList* reuse, const SideDataList* src) {
  if (!reuse || !src || src->count < 0 || !HasShapeOf(*reuse, *src)) {
    FreeSideDataList(reuse);
    return CloneSideDataList(src);
  }
  for (int32_t i = 0; i < src->count; ++i) {
    const SideDataEntry* source = src->entries ? src->entries[i] : nullptr;
    if (!source) continue;
    SideDataEntry* target = reuse->entries[i];
    target->type = source->type;
    if (source->data) std::memcpy(target->data, source->data, size_t(source->size));
  }
  return reuse;
}

SideDataList* CloneSideDataList(const SideDataList* src) {
  if (!src || src->count < 0) return nullptr;
  const int32_t count = src->count;

  SideDataList* list = new (std::nothrow) SideDataList{};
  if (!list) return nullptr;
  // Value-initialised, so every slot not yet filled is null and a partial copy can
  // be handed to FreeSideDataList as it stands.
  list->entries = new (std::nothrow) SideDataEntry*[size_t(count)]();
  if (!list->entries) {
    delete list;
    return nullptr;
  }
  list->count = count;

  for (int32_t i = 0; i < count; ++i) {
    const SideDataEntry* source = src->entries ? src->entries[i] : nullptr;
    if (!source) continue;  // a missing entry stays missing in the copy
    if (!IsCopyable(*source) || !(list->entries[i] = CloneEntry(*source))) {
      FreeSideDataList(list);
      return nullptr;
    }
  }
  return list;
}

void FreeSideDataList(SideDataList* list) {
  if (!list) return;
  if (list->entries) {
    for (int32_t i = 0; i < list->count; ++i) {
      SideDataEntry* entry = list->entries[i];
      if (!entry) continue;
      delete[] entry->data;
      delete entry;
    }
    delete[] list->entries;
  }
  delete list;
}

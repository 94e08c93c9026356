/*
 * Builds raw SideDataList structures from a ListSpec and reads them back into one, so that tests
 * can compare lists by content instead of by address.
 */
#include "tests/records/side_data_test_util.h"

namespace side_data_test {

HostList::HostList(const ListSpec& layout) {
  // Both vectors must not grow later, because pointers_ and each data field hold addresses inside
  // them. Short strings may store their bytes in the string object itself, so moving blobs_ would
  // break data as well. Null entries only use less than is reserved.
  entries_.reserve(layout.size());
  blobs_.reserve(layout.size());
  for (const auto& entry : layout) {
    if (!entry) {
      pointers_.push_back(nullptr);
      continue;
    }
    blobs_.push_back(entry->bytes);
    SideDataEntry& made = entries_.emplace_back();
    made.type = entry->type;
    made.data = reinterpret_cast<uint8_t*>(blobs_.back().data());
    made.size = int32_t(entry->bytes.size());
    pointers_.push_back(&made);
  }
  list_.entries = pointers_.data();
  list_.count = int32_t(pointers_.size());
}

std::optional<ListSpec> Describe(const SideDataList* list) {
  if (!list) return std::nullopt;
  ListSpec layout;
  for (int32_t i = 0; i < list->count; ++i) {
    const SideDataEntry* entry = list->entries[i];
    if (!entry) {
      layout.push_back(std::nullopt);
      continue;
    }
    const char* bytes = reinterpret_cast<const char*>(entry->data);
    // A null data pointer reads as an empty blob, whatever size says.
    layout.push_back(EntrySpec{entry->type, bytes ? std::string(bytes, size_t(entry->size)) : std::string()});
  }
  return layout;
}

ListSpec Label(uint32_t type) { return {EntrySpec{type, "label " + std::to_string(type)}}; }

}  // namespace side_data_test

// Side-data lists for tests: built from a compact description, compared by content.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/records.h"

namespace side_data_test {

// One entry: its type and blob bytes, or no entry at all (a null entry pointer).
struct EntrySpec {
  uint32_t type;
  std::string bytes;
  bool operator==(const EntrySpec& other) const { return type == other.type && bytes == other.bytes; }
};
using ListSpec = std::vector<std::optional<EntrySpec>>;

// A list laid out as a host would hand it in; owns everything it points to.
class HostList {
 public:
  explicit HostList(const ListSpec& layout);
  HostList(const HostList&) = delete;
  HostList& operator=(const HostList&) = delete;
  SideDataList* get() { return &list_; }

 private:
  std::vector<SideDataEntry> entries_;
  std::vector<SideDataEntry*> pointers_;
  std::vector<std::string> blobs_;
  SideDataList list_{};
};

// The content of a list, for comparison; nullopt for a null list.
std::optional<ListSpec> Describe(const SideDataList* list);

// A list with one small entry of this type: a label that tells lists apart.
ListSpec Label(uint32_t type);

}  // namespace side_data_test

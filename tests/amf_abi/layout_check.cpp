// Lays our AMF declarations out for Windows x64 under MSVC's ABI and under mingw-w64's, with clang
// (no MSVC or Windows headers needed: layout_probe/ stands in for the platform layer), and checks
// that both give every interface exactly the runtime's slots (runtime_slots.inc), the same
// signature in every slot, and the runtime's records (asserted inside layout_probe/probe.cpp).
//
// Usage: amf_layout_check <clang++> <source root>. Exits non-zero on any difference.
#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Slot {
  int index;
  std::string method;
  std::string signature;  // as the compiler prints it, empty for the runtime's table
};

using Tables = std::map<std::string, std::vector<Slot>>;  // interface -> its own slots

Tables RuntimeTables() {
  Tables tables;
#define AMF_SLOT(Interface, Method, Index) tables[#Interface].push_back({Index, #Method, {}});
#include "tests/amf_abi/runtime_slots.inc"
#undef AMF_SLOT
  return tables;
}

bool RunCompiler(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, read);
  int status = pclose(pipe);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "indices" sections of clang's table dump: for each class, its own virtual functions with
// their slots ("VFTable indices for" under MSVC's ABI, "VTable indices for" under Itanium's).
Tables ParseIndices(const std::string& dump) {
  static const std::regex header(R"(^V[Ff]?[Tt]able indices for 'amf::(\w+)' \(\d+ entries\)\.$)");
  static const std::regex entry(R"(^\s*(\d+) \| (.*amf::\w+::(~?\w+)\(.*)$)");
  Tables tables;
  std::istringstream lines(dump);
  std::string line;
  std::vector<Slot>* current = nullptr;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_match(line, match, header)) {
      current = &tables[match[1]];
      current->clear();  // a class may be dumped more than once; each dump is complete
    } else if (line.empty()) {
      current = nullptr;
    } else if (current && std::regex_match(line, match, entry)) {
      current->push_back({std::stoi(match[1]), match[3], match[2]});
    }
  }
  return tables;
}

std::string Describe(const std::vector<Slot>& slots) {
  std::string text;
  for (const Slot& slot : slots) text += "    " + std::to_string(slot.index) + " " + slot.method + "\n";
  return text;
}

bool SameSlots(const std::vector<Slot>& a, const std::vector<Slot>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].index != b[i].index || a[i].method != b[i].method) return false;
  return true;
}

// Every interface of the runtime laid out with exactly its slots: none missing, moved or added.
bool MatchesRuntime(const std::string& abi, const Tables& laidOut, const Tables& runtime) {
  bool ok = true;
  for (const auto& [name, slots] : runtime) {
    auto found = laidOut.find(name);
    if (found == laidOut.end()) {
      std::cerr << abi << ": no table laid out for " << name << "\n";
      ok = false;
    } else if (!SameSlots(found->second, slots)) {
      std::cerr << abi << ": " << name << " has\n"
                << Describe(found->second) << "  where the runtime has\n"
                << Describe(slots);
      ok = false;
    }
  }
  return ok;
}

bool SameSignatures(const Tables& msvc, const Tables& mingw) {
  bool ok = true;
  for (const auto& [name, slots] : msvc) {
    auto other = mingw.find(name);
    if (other == mingw.end() || other->second.size() != slots.size()) {
      std::cerr << name << ": the two ABIs give it different tables\n";
      ok = false;
      continue;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].index != other->second[i].index || slots[i].signature != other->second[i].signature) {
        std::cerr << name << ": MSVC slot " << slots[i].index << " " << slots[i].signature
                  << "\n  mingw slot " << other->second[i].index << " " << other->second[i].signature << "\n";
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: amf_layout_check <clang++> <source root>\n";
    return 2;
  }
  const std::string clang = argv[1];
  const std::string root = argv[2];
  const Tables runtime = RuntimeTables();

  std::map<std::string, Tables> laidOut;
  for (const char* target : {"x86_64-pc-windows-msvc", "x86_64-w64-windows-gnu"}) {
    // Freestanding: the compiler's own <stddef.h>, <stdint.h> and <stdarg.h>, no system headers.
    const std::string command = "'" + clang + "' --target=" + target +
                                " -std=c++17 -fno-rtti -ffreestanding -nostdlibinc"
                                " -I'" +
                                root + "/tests/amf_abi/layout_probe' -I'" + root + "/plugin/interfaces' -I'" +
                                root + "' -S -emit-llvm -o /dev/null -Xclang -fdump-vtable-layouts '" + root +
                                "/tests/amf_abi/layout_probe/probe.cpp'";
    std::string dump;
    if (!RunCompiler(command, &dump)) {
      std::cerr << target << ": the declarations do not compile or a record differs:\n"
                << command << "\n"
                << dump;
      return 1;
    }
    laidOut[target] = ParseIndices(dump);
  }

  const Tables& msvc = laidOut["x86_64-pc-windows-msvc"];
  const Tables& mingw = laidOut["x86_64-w64-windows-gnu"];
  bool ok = MatchesRuntime("MSVC", msvc, runtime);
  ok = MatchesRuntime("mingw-w64", mingw, runtime) && ok;
  ok = SameSignatures(msvc, mingw) && ok;
  size_t slots = 0;
  for (const auto& entry : runtime) slots += entry.second.size();
  std::cout << (ok ? "same" : "DIFFERENT") << ": " << runtime.size() << " interfaces, " << slots
            << " slots of the runtime; " << msvc.size() << " tables laid out under MSVC's ABI, "
            << mingw.size() << " under mingw-w64's\n";
  return ok ? 0 : 1;
}

/*
 * Keeps one counter per call site and a list of fault scripts, all behind one mutex. AddFault
 * turns a range relative to the current count into absolute call numbers, and OnCall advances the
 * counter and looks for a script that covers the new number.
 */
#include "control/call_ledger.h"

#include <climits>
#include <mutex>
#include <vector>

namespace amfrt {
namespace {

// Scripted calls are kept as absolute call numbers of their method.
struct Script {
  CallSite site;
  long first;
  long last;
  Fault fault;
};

struct Ledger {
  std::mutex mutex;
  long counts[kCallSiteCount] = {};
  std::vector<Script> scripts;
};

Ledger& TheLedger() {
  static Ledger ledger;
  return ledger;
}

}  // namespace

std::optional<Fault> OnCall(CallSite site) {
  Ledger& ledger = TheLedger();
  std::lock_guard<std::mutex> lock(ledger.mutex);
  long call = ++ledger.counts[static_cast<size_t>(site)];
  // Where scripts overlap, the one added first wins. A script that has run out stays in the list
  // but no longer matches.
  for (const Script& script : ledger.scripts) {
    if (script.site == site && call >= script.first && call <= script.last) return script.fault;
  }
  return std::nullopt;
}

void AddFault(CallSite site, long nth, long repeat, amf::AMF_RESULT result, bool nullObject) {
  Ledger& ledger = TheLedger();
  std::lock_guard<std::mutex> lock(ledger.mutex);
  // After 5 calls, nth 1 with repeat 2 covers calls 6 and 7. A repeat of 0 puts last before first,
  // so nothing matches.
  long first = ledger.counts[static_cast<size_t>(site)] + nth;
  long last = repeat < 0 ? LONG_MAX : first + repeat - 1;
  ledger.scripts.push_back(Script{site, first, last, Fault{result, nullObject}});
}

void ClearFaults() {
  Ledger& ledger = TheLedger();
  std::lock_guard<std::mutex> lock(ledger.mutex);
  ledger.scripts.clear();
}

long CallCount(CallSite site) {
  Ledger& ledger = TheLedger();
  std::lock_guard<std::mutex> lock(ledger.mutex);
  return ledger.counts[static_cast<size_t>(site)];
}

void ResetCallLedger() {
  Ledger& ledger = TheLedger();
  std::lock_guard<std::mutex> lock(ledger.mutex);
  ledger.scripts.clear();
  for (long& count : ledger.counts) count = 0;
}

}  // namespace amfrt

/*
 * Keeps process-wide counters in atomics, so that counting and reading need no lock. The counter
 * of output pictures also numbers them from 0, and that number picks the slot of a ring in which
 * the time of each counted picture is kept. Old times are overwritten as the ring goes round.
 */
#include "control/live_objects.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace amfrt {
namespace {

constexpr size_t kKindCount = static_cast<size_t>(ObjectKind::Count);
// Rests on AMFRT_STAT_PICTURES_UNSUPPORTED being the last statistic; one added after it would be
// ignored by CountStat and read as -1.
constexpr size_t kStatCount = AMFRT_STAT_PICTURES_UNSUPPORTED + 1;

// In the order of ObjectKind.
const char* const kKindNames[kKindCount] = {"context", "component", "buffer", "surface", "caps"};

std::atomic<long> g_stats[kStatCount];

constexpr long kReadyTimesKept = 4096;
std::atomic<long long> g_readyTimes[kReadyTimesKept];

}  // namespace

bool FindObjectKind(const char* name, ObjectKind* kind) {
  if (!name) return false;
  for (size_t i = 0; i < kKindCount; ++i) {
    if (std::strcmp(kKindNames[i], name) == 0) {
      *kind = static_cast<ObjectKind>(i);
      return true;
    }
  }
  return false;
}

void CountStat(AmfrtStat stat) {
  if (static_cast<size_t>(stat) < kStatCount) ++g_stats[stat];
}

void CountPictureOutput() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Called before the picture can be taken: whoever has taken it sees its time.
  const long picture = g_stats[AMFRT_STAT_PICTURES_OUTPUT].fetch_add(1);
  // Picture 4096 lands in slot 0 again and replaces the time of picture 0.
  g_readyTimes[picture % kReadyTimesKept] = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

long long OutputReadyTime(long picture) {
  const long output = g_stats[AMFRT_STAT_PICTURES_OUTPUT].load();
  // After 5000 pictures, 904 to 4999 still have their times; others give -1.
  if (picture < 0 || picture >= output || picture < output - kReadyTimesKept) return -1;
  return g_readyTimes[picture % kReadyTimesKept].load();
}

long StatValue(AmfrtStat stat) { return static_cast<size_t>(stat) < kStatCount ? g_stats[stat].load() : -1; }

// The ready times stay, but with the output count at 0 OutputReadyTime refuses every picture.
void ResetStats() {
  for (auto& stat : g_stats) stat = 0;
}

}  // namespace amfrt

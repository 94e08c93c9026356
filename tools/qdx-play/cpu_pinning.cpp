/*
 * Sets the process's highest usable processor below 64 apart from its others, and holds a thread
 * on a given set for an object's lifetime.
 */
#include "cpu_pinning.h"

#include <pthread.h>

namespace qdxplay {

std::optional<CpuPlan> PlanCpus() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return std::nullopt;
  // The runtime's control takes processors 0 to 63.
  int last = -1;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) last = cpu;
  if (last < 0) return std::nullopt;
  CpuPlan plan{last, {}, allowed};
  CPU_ZERO(&plan.decoding);
  CPU_SET(last, &plan.decoding);
  // With processors 0 to 3 allowed, decoding becomes {3} and others {0, 1, 2}.
  CPU_CLR(last, &plan.others);
  return plan;
}

ThreadPin::ThreadPin(const cpu_set_t& cpus) {
  CPU_ZERO(&previous_);
  // The old mask is read before the new one is set; the destructor restores it only if both calls
  // succeeded.
  pinned_ = pthread_getaffinity_np(pthread_self(), sizeof previous_, &previous_) == 0 &&
            pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) == 0;
}

ThreadPin::~ThreadPin() {
  if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof previous_, &previous_);
}

}  // namespace qdxplay

// Processor placement for --bench. A shared machine's processors do not run equally fast
// (a virtual one shares its core with whatever else the host runs there), and a thread
// that the scheduler moves takes that difference along. The bench therefore runs the
// decoding of both sides on one processor: libavcodec's pass on the calling thread, the
// runtime stand-in's decoding thread through its control; the plug-in's other threads and
// the host's feeding thread run on the remaining processors.
#pragma once

#include <sched.h>

#include <optional>

namespace qdxplay {

struct CpuPlan {
  int decodingCpu;     // the last processor that the process may use
  cpu_set_t decoding;  // that one alone
  cpu_set_t others;    // every other one
};

// Empty when the process may use fewer than two processors.
std::optional<CpuPlan> PlanCpus();

// Keeps the calling thread on `cpus` while it lives; threads that it starts meanwhile
// inherit that. The thread's own placement comes back at the end.
class ThreadPin {
 public:
  explicit ThreadPin(const cpu_set_t& cpus);
  ~ThreadPin();
  ThreadPin(const ThreadPin&) = delete;
  ThreadPin& operator=(const ThreadPin&) = delete;

 private:
  cpu_set_t previous_;
  bool pinned_ = false;
};

}  // namespace qdxplay

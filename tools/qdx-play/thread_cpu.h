// The processor time of the calling thread, for the benchmarks' figures of work per picture.
#pragma once

#include <time.h>

#include <cstdint>

namespace qdxplay {

inline uint64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

}  // namespace qdxplay

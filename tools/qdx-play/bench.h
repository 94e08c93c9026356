// qdx-play --bench: one file decoded in one run through the plug-in and straight through
// libavcodec with the settings of the runtime stand-in's libavcodec backend, in alternating
// rounds so that drifts of the machine fall on both alike, and with one decoder thread both
// sides decode on the same processor (cpu_pinning.h). Prints both frame rates and, last,
// "ratio R": the median over the rounds of the plug-in's frame rate over libavcodec's. With
// the runtime's model backend, the other side is the runtime's component alone. Also prints
// the processor time a picture of the plug-in's worker and of the host's thread in its calls,
// beside that of the worker's copy of one picture.
#pragma once

#include <string>

#include "host_setup.h"
#include "machine_setup.h"
#include "runtime_model.h"
#include "stream_description.h"

namespace qdxplay {

struct BenchOptions {
  std::string input;
  // Each round decodes the file once each way. On a shared machine one pass can run a fifth
  // faster or slower than the next; the median of this many rounds moves far less.
  int rounds = 11;
  int threads = 1;  // libavcodec frame threads, in the runtime stand-in and in the baseline alike
  // With the model backend the plug-in is held against the runtime's component fed and
  // drained directly (component_pass.h) instead of against libavcodec.
  RuntimeModelOptions model;
  bool againstComponent = false;  // the component alone as the other side, also with libavcodec
  StreamRecordOptions records;
  HostOptions host;
  MachineOptions machine;
};

int RunBench(const BenchOptions& options);

}  // namespace qdxplay

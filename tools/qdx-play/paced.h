// qdx-play --paced: a file played through the plug-in at its frame rate (or a rate given),
// as a player plays live video: one thread hands each packet to PutData when its time has
// come, another takes frames with GetFrame as soon as they are there. Prints the latency
// from a picture leaving the runtime's component (amfrt_output_ready_ns) to GetFrame
// returning it, and the part of it before the player's last look that found no frame
// (which was the plug-in's at least); from each packet's PutData to the frame of its time;
// from the first packet to the first frame (median, 99th percentile, maximum); and the
// processor time of the plug-in's threads, fed nothing and while playing.
#pragma once

#include <string>

#include "host_setup.h"
#include "machine_setup.h"
#include "runtime_model.h"
#include "stream_description.h"

namespace qdxplay {

struct PacedOptions {
  std::string input;
  double rate = 0;  // packets a second; 0: the stream's frame rate
  StreamRecordOptions records;
  HostOptions host;
  MachineOptions machine;
  RuntimeModelOptions model;
};

int RunPaced(const PacedOptions& options);

}  // namespace qdxplay

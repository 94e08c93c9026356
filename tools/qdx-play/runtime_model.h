// The runtime stand-in standing for fast hardware: its model backend (pictures written at
// memory speed, not decoded) with a decoding time per picture and pictures in flight, as
// qdx-play's --model, --decode-us and --in-flight ask.
#pragma once

#include <string>

namespace qdxplay {

struct RuntimeModelOptions {
  bool enabled = false;
  int decodeTimeUs = 0;
  int picturesInFlight = 1;

  // E.g. "model backend, 250 us a picture, 1 in flight".
  std::string Describe() const;
};

// Sets the runtime up for decoder components initialised from now on; false when this build
// of the runtime has no model backend. Does nothing when not enabled.
bool ApplyRuntimeModel(const RuntimeModelOptions& options);

}  // namespace qdxplay

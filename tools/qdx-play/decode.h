// qdx-play's decoding mode: a file decoded through the plug-in as a host decodes it, each frame
// checked and written out.
#pragma once

#include <cstddef>
#include <string>

#include "host_setup.h"
#include "machine_setup.h"
#include "stream_description.h"

namespace qdxplay {

// Exit codes of the decoding modes.
enum DecodeExit {
  kExitOk = 0,
  kExitError = 1,        // bad arguments, unreadable input, plug-in missing, output not written
  kExitRefused = 2,      // the plug-in refused the stream (the host error code is printed)
  kExitCheckFailed = 3,  // a frame broke what the host may expect of it (time, side data, record)
};

struct DecodeOptions {
  std::string input;
  std::string format = "framemd5";  // framemd5, y4m or null
  std::string output = "-";
  size_t chunk = 0;            // H.264: hand the byte stream over in pieces of this many bytes
  long seekAfter = -1;         // Reset after this many packets, then go on from the next key frame
  long pauseBeforeSeekMs = 0;  // with seekAfter: wait this long before the Reset, taking no frames
  StreamRecordOptions records;
  HostOptions host;
  MachineOptions machine;
};

int RunDecode(const DecodeOptions& options);

// Says "qdx-play: MESSAGE" on standard error and gives kExitError, for the decoding modes.
int Fail(const std::string& message);

}  // namespace qdxplay

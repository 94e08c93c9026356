// A file read whole before a benchmark's passes: its demuxer, the host's records for it and
// every packet as the host hands it to PutData, in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demuxer.h"
#include "host_packets.h"
#include "stream_description.h"

namespace qdxplay {

struct LoadedStream {
  std::unique_ptr<Demuxer> demuxer;
  HostStreamRecords records;
  std::vector<HostPacket> packets;
};

// False with a message when the file cannot be read or described.
bool LoadStream(const std::string& input, const StreamRecordOptions& options, LoadedStream* stream,
                std::string* error);

}  // namespace qdxplay

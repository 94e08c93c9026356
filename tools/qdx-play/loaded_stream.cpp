/*
 * Opens a file, describes its stream, then stores its packets unchunked, in the order read.
 */
#include "loaded_stream.h"

namespace qdxplay {

bool LoadStream(const std::string& input, const StreamRecordOptions& options, LoadedStream* stream,
                std::string* error) {
  stream->demuxer = Demuxer::Open(input, error);
  if (!stream->demuxer) return false;
  if (!DescribeStream(stream->demuxer->info(), options, &stream->records, error)) return false;
  HostPacketSource source(stream->demuxer.get(), stream->records.nalLengthSize, 0);
  HostPacket packet;
  while (source.Next(&packet, error)) stream->packets.push_back(std::move(packet));
  // Next also returns false at the plain end, so only the message tells a malformed packet apart.
  return error->empty();
}

}  // namespace qdxplay

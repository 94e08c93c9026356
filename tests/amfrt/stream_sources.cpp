/*
 * Turns stream files into packets numbered for a decoder, and reads the reference sizes and hashes
 * its output is compared with. Raw H.264 is loaded whole and split, while the libavformat routes
 * share OpenedFile, whose get() they must test before use. Both packet routes number from 0 in
 * file order, so a packet's timestamp is its index, not a time. A file libavformat cannot open
 * gives an empty result and a test failure.
 */
#include "stream_sources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ffmpeg_h264_parser.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace amfrt_test {

std::string SharedH264Folder() {
  const char* fromEnvironment = std::getenv("QDX_SHARED_STREAMS");
  std::filesystem::path folder =
      std::filesystem::path(fromEnvironment ? fromEnvironment : QDX_DEFAULT_SHARED_STREAMS) / "h264";
  std::error_code error;
  // The error_code overload makes a missing folder answer false instead of throwing, so the caller
  // gets "".
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

std::string GeneratedStreamsFolder() { return QDX_GENERATED_STREAMS; }

std::vector<Packet> H264AccessUnits(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<Packet> packets;
  for (auto& unit : qdxplay::SplitWithFfmpeg(bytes.data(), bytes.size(), 4096)) {
    packets.push_back(Packet{std::move(unit), amf::amf_pts(packets.size())});
  }
  return packets;
}

namespace {

// An opened file with its stream information, closed when it goes.
class OpenedFile {
 public:
  explicit OpenedFile(const std::string& path) {
    // The order matters: a failed open leaves format_ null, and the short circuit then keeps the
    // later calls off it. ADD_FAILURE does not stop the constructor, so the object exists even
    // after a failure.
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format_, nullptr) < 0 || format_->nb_streams == 0) {
      ADD_FAILURE() << "libavformat cannot read " << path;
    }
  }
  ~OpenedFile() { avformat_close_input(&format_); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  AVFormatContext* get() const { return format_ && format_->nb_streams ? format_ : nullptr; }

 private:
  AVFormatContext* format_ = nullptr;
};

}  // namespace

StreamInfo ProbeStream(const std::string& path) {
  StreamInfo info;
  OpenedFile file(path);
  if (!file.get()) return info;
  const AVCodecParameters* parameters = file.get()->streams[0]->codecpar;
  info.width = parameters->width;
  info.height = parameters->height;
  info.extraData.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
  return info;
}

std::vector<Packet> DemuxedPackets(const std::string& path) {
  std::vector<Packet> packets;
  OpenedFile file(path);
  if (!file.get()) return packets;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(file.get(), packet) >= 0) {
    if (packet->stream_index == 0) {
      // The bytes are copied because av_packet_unref releases the packet's buffer. Counting
      // packets already kept means that skipped packets of other streams leave no gap in the
      // timestamps.
      packets.push_back(Packet{std::vector<uint8_t>(packet->data, packet->data + packet->size),
                               amf::amf_pts(packets.size())});
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return packets;
}

std::vector<ReferenceFrame> ReadFrameMd5(const std::string& path) {
  std::vector<ReferenceFrame> frames;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    // stream, dts, pts, duration, size, hash
    std::istringstream fields(line);
    std::string field[6];
    for (std::string& f : field) {
      std::getline(fields, f, ',');
      // On an empty or blank field find_first_not_of gives npos, and the erase then clears the
      // whole string.
      f.erase(0, f.find_first_not_of(' '));
    }
    // The line "0, 2, 2, 1, 3110400, ab12" gives size 3110400 and hash "ab12". A line with fewer
    // than five fields makes stoul throw.
    frames.push_back(ReferenceFrame{std::stoul(field[4]), field[5]});
  }
  return frames;
}

}  // namespace amfrt_test

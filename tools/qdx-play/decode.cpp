#include "decode.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "decoder_session.h"
#include "demuxer.h"
#include "frame_checks.h"
#include "frame_reader.h"
#include "frame_writers.h"
#include "host_error_text.h"
#include "host_packets.h"
#include "host_setup.h"
#include "plugin_host.h"
#include "progress.h"
#include "sim/amfrt/amfrt_control.h"
#include "winapi_d3d_control.h"

namespace qdxplay {
namespace {

// One line on standard error, where qdx-play says what happens and what goes wrong.
void Tell(const std::string& message) { std::fprintf(stderr, "qdx-play: %s\n", message.c_str()); }

// One run: the stream, the plug-in's decoder, and the frames written so far.
class DecodeRun {
 public:
  DecodeRun(const DecodeOptions& options, const Demuxer& demuxer, HostPacketSource* packets,
            DecoderSession* session, uint32_t frameKind, FrameWriter* writer)
      : options_(options),
        demuxer_(demuxer),
        packets_(*packets),
        session_(session),
        writer_(writer),
        checks_(frameKind) {}

  int Run() {
    HostPacket packet;
    std::string error;
    bool skippingToKeyFrame = false;
    while (packets_.Next(&packet, &error)) {
      if (long(fed_) == options_.seekAfter && !seeked_) {
        Seek();
        skippingToKeyFrame = true;
      }
      if (skippingToKeyFrame) {
        if (!packet.keyFrame) continue;
        // Said so that a test can cut the file there and ask FFmpeg what follows.
        Tell("resumed at packet " + std::to_string(packet.index) + ", a key frame at byte " +
             std::to_string(packet.position));
        skippingToKeyFrame = false;
      }
      checks_.Fed(packet.time, packet.index);
      if (!session_->Feed(packet))
        return Fail("the plug-in turned packet " + std::to_string(packet.index) + " away");
      ++fed_;
      if (!Collect()) return kExitError;
      progress_.Update(fed_, frames_);
    }
    if (!error.empty()) return Fail(error);
    if (demuxer_.readError()) Tell("read error in the input; decoding what came before it");
    // After the end of the stream the plug-in has drained its decoder: every frame is queued.
    if (!session_->EndOfStream()) return Fail("the plug-in refused the end of the stream");
    if (!Collect()) return kExitError;
    if (!writer_->Finish(&error)) return Fail(error);
    progress_.Summary(fed_, frames_, Detail());
    return problems_ ? kExitCheckFailed : kExitOk;
  }

 private:
  // Takes every frame that is ready; false when one could not be read or written.
  bool Collect() {
    while (const DecodedFrame* frame = session_->NextFrame()) {
      ++frames_;
      std::string problem;
      if (!checks_.Check(*frame, &problem)) Report("frame " + std::to_string(frames_) + ": " + problem);
      // With a seek, the output holds what the host shows after it.
      if (!writer_->needsPixels() || (options_.seekAfter >= 0 && !seeked_)) continue;
      Picture picture;
      std::string error;
      if (!reader_.Read(*frame, &picture, &error) || !writer_->Write(picture, frame->pts, &error)) {
        Tell("frame " + std::to_string(frames_) + ": " + error);
        return false;
      }
    }
    return true;
  }

  // A host's seek: Reset, then feed again from a key frame.
  void Seek() {
    // A paused host takes no frames: meanwhile the worker queues what the component has
    // decoded, and the Reset must take all of it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.pauseBeforeSeekMs));
    session_->Reset();
    checks_.Reset();
    framesBeforeSeek_ = frames_;
    seeked_ = true;
  }

  void Report(const std::string& problem) {
    constexpr unsigned kShown = 10;
    if (problems_++ < kShown) Tell(problem);
  }

  std::string Detail() const {
    std::string detail = CodecName(demuxer_.info().codec);
    if (options_.seekAfter >= 0)
      detail += ", " + std::to_string(framesBeforeSeek_) + " frames before the seek";
    if (problems_) detail += ", " + std::to_string(problems_) + " frames failed their checks";
    if (const uint64_t dropped = writer_->framesDropped())
      detail += ", " + std::to_string(dropped) + " frames not written as their times went too far back";
    return detail;
  }

  const DecodeOptions& options_;
  const Demuxer& demuxer_;
  HostPacketSource& packets_;
  DecoderSession* session_;
  FrameWriter* writer_;
  FrameChecks checks_;
  FrameReader reader_;
  Progress progress_;
  uint64_t fed_ = 0;
  uint64_t frames_ = 0;
  uint64_t framesBeforeSeek_ = 0;
  bool seeked_ = false;
  unsigned problems_ = 0;
};

// Once Destroy has returned, the decoder holds nothing: no object of the AMF runtime, and no
// surface or texture on the host's device (the frames' surfaces go with the decoder).
bool NothingLeftAfterDestroy() {
  const long amfObjects = amfrt_live_objects(nullptr);
  const WinapiD3DLiveObjects d3d = winapi_d3d_live_objects();
  if (amfObjects == 0 && d3d.surfaces9 == 0 && d3d.textures11 == 0) return true;
  Tell("after Destroy: " + std::to_string(amfObjects) + " AMF objects, " + std::to_string(d3d.surfaces9) +
       " Direct3D 9 surfaces and " + std::to_string(d3d.textures11) + " Direct3D 11 textures remain");
  return false;
}

}  // namespace

int Fail(const std::string& message) {
  Tell(message);
  return kExitError;
}

int RunDecode(const DecodeOptions& options) {
  std::string error;
  std::unique_ptr<Demuxer> demuxer = Demuxer::Open(options.input, &error);
  if (!demuxer) return Fail(error);
  const VideoStreamInfo& info = demuxer->info();
  if (demuxer->probingCut()) Tell("probing " + options.input + " took too long; decoding with what it found");
  if (options.chunk && info.codec != VideoCodec::H264) return Fail("--chunk applies to H.264 streams only");
  if (options.chunk && options.seekAfter >= 0)
    return Fail("--seek needs whole packets; it does not go with --chunk");
  if (options.pauseBeforeSeekMs && options.seekAfter < 0) return Fail("--pause goes with --seek");
  HostStreamRecords records;
  if (!DescribeStream(info, options.records, &records, &error)) return Fail(error);
  HostPacketSource packets(demuxer.get(), records.nalLengthSize, options.chunk);
  const FrameTiming timing{packets.timeBase(), packets.frameDuration(), info.frameRate, info.sampleAspect};
  std::unique_ptr<FrameWriter> writer = MakeFrameWriter(options.format, options.output, timing, &error);
  if (!writer) return Fail(error);

  PluginHost host;
  if (!host.Open(options.host, options.machine, records.description.fourcc, &error)) return Fail(error);

  uint32_t errorCode = 0;
  std::unique_ptr<DecoderSession> session = DecoderSession::Create(*host.descriptor, records, &errorCode);
  if (!session) {
    Tell("refused: " + DescribeHostError(errorCode));
    return kExitRefused;
  }
  int result =
      DecodeRun(options, *demuxer, &packets, session.get(), host.environment->frameKind(), writer.get())
          .Run();
  session.reset();
  if (!NothingLeftAfterDestroy() && result == kExitOk) result = kExitCheckFailed;
  return result;
}

}  // namespace qdxplay

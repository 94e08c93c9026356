// Where decoded frames go: framemd5 (FFmpeg's per-frame MD5 format, written by libavformat's
// own muxer so that it diffs against `ffmpeg -i FILE -f framemd5 -`), y4m (YUV4MPEG2, which
// any player shows), or nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "demuxer.h"
#include "picture.h"

namespace qdxplay {

struct FrameTiming {
  Rational timeBase;          // unit of the frames' times
  int64_t frameDuration = 1;  // one frame in timeBase
  Rational frameRate;         // the output counts frames at this rate, as ffmpeg does
  Rational sampleAspect;      // 0/1 when unknown
};

class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // False when the writer takes no pixels, so that the caller need not read them back.
  virtual bool needsPixels() const { return true; }
  // `time` in FrameTiming::timeBase; frames come in display order. A writer may drop a frame
  // whose time lies too far back, as ffmpeg does, and counts it.
  virtual bool Write(const Picture& picture, int64_t time, std::string* error) = 0;
  virtual uint64_t framesDropped() const { return 0; }
  // Completes the output; false with a message when it could not be written.
  virtual bool Finish(std::string* error) = 0;
};

// `format`: "framemd5", "y4m" or "null". `path`: a file, created at once, or "-" for standard
// output. Null with a message for an unknown format or an output that cannot be created.
std::unique_ptr<FrameWriter> MakeFrameWriter(const std::string& format, const std::string& path,
                                             const FrameTiming& timing, std::string* error);

std::unique_ptr<FrameWriter> MakeFramemd5Writer(const std::string& path, const FrameTiming& timing,
                                                std::string* error);
std::unique_ptr<FrameWriter> MakeY4mWriter(const std::string& path, const FrameTiming& timing,
                                           std::string* error);

}  // namespace qdxplay

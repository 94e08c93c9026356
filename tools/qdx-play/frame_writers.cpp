/*
 * Maps an output format's name to its writer, and supplies the one that discards frames.
 */
#include "frame_writers.h"

namespace qdxplay {
namespace {

class NullWriter final : public FrameWriter {
 public:
  // Lets the caller skip reading pixels back; Write ignores its picture anyway.
  bool needsPixels() const override { return false; }
  bool Write(const Picture&, int64_t, std::string*) override { return true; }
  bool Finish(std::string*) override { return true; }
};

}  // namespace

std::unique_ptr<FrameWriter> MakeFrameWriter(const std::string& format, const std::string& path,
                                             const FrameTiming& timing, std::string* error) {
  // Names must match exactly: "Y4M" is refused. For "null", path and timing go unused.
  if (format == "framemd5") return MakeFramemd5Writer(path, timing, error);
  if (format == "y4m") return MakeY4mWriter(path, timing, error);
  if (format == "null") return std::make_unique<NullWriter>();
  *error = "unknown output format '" + format + "' (framemd5, y4m or null)";
  return nullptr;
}

}  // namespace qdxplay

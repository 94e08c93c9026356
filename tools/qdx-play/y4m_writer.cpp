// YUV4MPEG2: a text header with the picture size, rate, aspect and chroma layout, then each
// picture behind a "FRAME" line. The format has one picture size for the whole stream.
#include <cstdio>

#include "frame_writers.h"

namespace qdxplay {
namespace {

// Writes pictures as one y4m stream to a file, or to stdout when the path is "-". The factory
// opens the output before it hands the writer out, so the write path uses file_ unchecked. The
// first picture fixes the size and bit depth in the header, and later pictures must match them.
// Finish reports late write errors; the destructor only closes.
class Y4mWriter final : public FrameWriter {
 public:
  Y4mWriter(std::string path, const FrameTiming& timing) : path_(std::move(path)), timing_(timing) {}
  ~Y4mWriter() override { Close(); }

  // Creates the output at once; the header follows with the first frame, whose size it gives.
  bool Open(std::string* error) {
    file_ = path_ == "-" ? stdout : std::fopen(path_.c_str(), "wb");
    if (!file_) *error = "cannot write " + path_;
    return file_ != nullptr;
  }

  bool Write(const Picture& picture, int64_t, std::string* error) override {
    if (!started_ && !Start(picture, error)) return false;
    if (picture.width != width_ || picture.height != height_ || picture.bitDepth != bitDepth_) {
      *error = "y4m: the picture changed to " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + " mid-stream, which y4m cannot carry";
      return false;
    }
    if (std::fputs("FRAME\n", file_) < 0 ||
        std::fwrite(picture.bytes.data(), 1, picture.bytes.size(), file_) != picture.bytes.size()) {
      *error = "cannot write " + path_;
      return false;
    }
    return true;
  }

  bool Finish(std::string* error) override {
    // Flushing first brings out errors of still buffered data, such as a full disk, because Close
    // drops the result of fclose.
    const bool ok = !file_ || std::fflush(file_) == 0;
    Close();
    if (!ok) *error = "cannot write " + path_;
    return ok;
  }

 private:
  bool Start(const Picture& first, std::string* error) {
    started_ = true;
    width_ = first.width;
    height_ = first.height;
    bitDepth_ = first.bitDepth;
    // 0:0 is how y4m says that the aspect is unknown.
    const Rational aspect = timing_.sampleAspect.num > 0 ? timing_.sampleAspect : Rational{0, 0};
    const char* chroma = bitDepth_ > 8 ? "C420p10 XYSCSS=420P10" : "C420mpeg2 XYSCSS=420MPEG2";
    // An 8-bit 1920x1080 picture at 30000/1001 with square samples gives "W1920 H1080 F30000:1001
    // Ip A1:1 C420mpeg2 XYSCSS=420MPEG2"; Ip means progressive.
    if (std::fprintf(file_, "YUV4MPEG2 W%d H%d F%d:%d Ip A%d:%d %s\n", width_, height_, timing_.frameRate.num,
                     timing_.frameRate.den, aspect.num, aspect.den, chroma) < 0) {
      *error = "cannot write " + path_;
      return false;
    }
    return true;
  }

  void Close() {
    // The process owns stdout, so it stays open. Clearing file_ lets the destructor run after
    // Finish without closing twice.
    if (file_ && file_ != stdout) std::fclose(file_);
    file_ = nullptr;
  }

  std::string path_;
  FrameTiming timing_;
  FILE* file_ = nullptr;
  bool started_ = false;
  int width_ = 0;
  int height_ = 0;
  int bitDepth_ = 8;
};

}  // namespace

std::unique_ptr<FrameWriter> MakeY4mWriter(const std::string& path, const FrameTiming& timing,
                                           std::string* error) {
  auto writer = std::make_unique<Y4mWriter>(path, timing);
  if (!writer->Open(error)) return nullptr;
  return writer;
}

}  // namespace qdxplay

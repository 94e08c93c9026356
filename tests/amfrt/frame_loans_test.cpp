// The libavcodec backend's lent frames: small frames are lent as copies that hold every
// sample of every plane, whatever the frame's size, depth and line padding, stay intact when
// libavcodec decodes into its buffer again, and give that buffer back at once; large frames
// keep libavcodec's buffer until the picture is let go of.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "backend/avcodec/frame_copy.h"
#include "backend/avcodec/frame_loans.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace amfrt_test {
namespace {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

struct Layout {
  const char* name;
  int width;
  int height;
  AVPixelFormat format;
  int align;  // of the line sizes
};

int BytesPerSample(const AVFrame& frame) { return frame.format == AV_PIX_FMT_YUV420P10LE ? 2 : 1; }
int PlaneWidthBytes(const AVFrame& frame, int plane) {
  return (plane == 0 ? frame.width : (frame.width + 1) / 2) * BytesPerSample(frame);
}
int PlaneHeight(const AVFrame& frame, int plane) {
  return plane == 0 ? frame.height : (frame.height + 1) / 2;
}

// A decoded frame as libavcodec hands it out, every sample set from `seed` and its place.
Frame Decoded(const Layout& layout, uint8_t seed) {
  Frame frame(av_frame_alloc());
  frame->width = layout.width;
  frame->height = layout.height;
  frame->format = layout.format;
  if (av_frame_get_buffer(frame.get(), layout.align) < 0) return nullptr;
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < PlaneHeight(*frame, plane); ++y)
      for (int x = 0; x < PlaneWidthBytes(*frame, plane); ++x)
        frame->data[plane][y * frame->linesize[plane] + x] = uint8_t(seed + plane * 71 + y * 13 + x * 7);
  frame->pts = 1000 + seed;
  return frame;
}

// The samples of each plane, line by line, without the padding.
std::vector<uint8_t> Samples(const AVFrame& frame) {
  std::vector<uint8_t> samples;
  for (int plane = 0; plane < 3; ++plane)
    for (int y = 0; y < PlaneHeight(frame, plane); ++y) {
      const uint8_t* line = frame.data[plane] + y * frame.linesize[plane];
      samples.insert(samples.end(), line, line + PlaneWidthBytes(frame, plane));
    }
  return samples;
}

const Layout kLayouts[] = {
    {"176x144", 176, 144, AV_PIX_FMT_YUV420P, 0},
    {"odd 175x143, lines padded to 64", 175, 143, AV_PIX_FMT_YUV420P, 64},
    {"one sample", 1, 1, AV_PIX_FMT_YUV420P, 1},
    {"10-bit 66x34", 66, 34, AV_PIX_FMT_YUV420P10LE, 32},
    {"full range 32x18", 32, 18, AV_PIX_FMT_YUVJ420P, 16},
};

TEST(FrameCopyTest, CopiesEverySampleAndKeepsItsMemoryForTheSameLayout) {
  Frame copy(av_frame_alloc());
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    // Twice each: the second copy goes into the memory of the first.
    const uint8_t* kept = nullptr;
    for (uint8_t seed : {uint8_t{1}, uint8_t{2}}) {
      Frame frame = Decoded(layout, seed);
      ASSERT_TRUE(frame);
      ASSERT_TRUE(amfrt::CopyFrameSamples(*frame, copy.get()));
      EXPECT_EQ(copy->width, layout.width);
      EXPECT_EQ(copy->height, layout.height);
      EXPECT_EQ(copy->format, layout.format);
      EXPECT_EQ(copy->pts, frame->pts);
      EXPECT_EQ(Samples(*copy), Samples(*frame));
      if (kept) {
        EXPECT_EQ(copy->data[0], kept);
      }
      kept = copy->data[0];
    }
  }
}

TEST(FrameCopyTest, RefusesLayoutsItCannotCopy) {
  const Layout kRefused[] = {
      {"4:4:4", 16, 16, AV_PIX_FMT_YUV444P, 0},
      {"NV12", 16, 16, AV_PIX_FMT_NV12, 0},
  };
  for (const Layout& layout : kRefused) {
    SCOPED_TRACE(layout.name);
    Frame frame = Decoded({layout.name, 16, 16, AV_PIX_FMT_YUV420P, 0}, 3);
    frame->format = layout.format;  // samples as 4:2:0, but named otherwise
    Frame copy(av_frame_alloc());
    EXPECT_FALSE(amfrt::CopyFrameSamples(*frame, copy.get()));
    EXPECT_EQ(copy->buf[0], nullptr);
  }
  Frame flipped = Decoded(kLayouts[0], 4);
  flipped->linesize[1] = -flipped->linesize[1];  // lines bottom up
  Frame copy(av_frame_alloc());
  EXPECT_FALSE(amfrt::CopyFrameSamples(*flipped, copy.get()));
}

TEST(FrameLoansTest, SmallFramesGoBackToLibavcodecAtOnceAndTheirCopiesStayIntact) {
  amfrt::FrameLoans loans;
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    Frame frame = Decoded(layout, 5);
    ASSERT_TRUE(frame);
    const std::vector<uint8_t> decoded = Samples(*frame);
    AVBufferRef* libavcodecs = av_buffer_ref(frame->buf[0]);  // as libavcodec's pool keeps it
    std::shared_ptr<const AVFrame> lent = loans.Lend(frame.get());
    ASSERT_TRUE(lent);
    EXPECT_EQ(frame->buf[0], nullptr);  // the frame's references were taken over
    EXPECT_EQ(av_buffer_get_ref_count(libavcodecs), 1);
    // libavcodec decodes the next picture into the same buffer while the copy is stored.
    std::memset(libavcodecs->data, 0xEE, libavcodecs->size);
    av_buffer_unref(&libavcodecs);
    EXPECT_EQ(Samples(*lent), decoded);
    EXPECT_EQ(lent->pts, 1005);
    lent.reset();
    loans.ReturnOlderFrames();
  }
}

TEST(FrameLoansTest, LargeFramesKeepLibavcodecsBufferOnlyWhileNewest) {
  const Layout kLarge[] = {
      {"1280x720", 1280, 720, AV_PIX_FMT_YUV420P, 0},
      {"1920x1080", 1920, 1080, AV_PIX_FMT_YUV420P, 0},
  };
  for (const Layout& large : kLarge) {
    SCOPED_TRACE(large.name);
    amfrt::FrameLoans loans;
    Frame frame = Decoded(large, 7);
    ASSERT_TRUE(frame);
    AVBufferRef* first = av_buffer_ref(frame->buf[0]);
    std::shared_ptr<const AVFrame> lent = loans.Lend(frame.get());
    ASSERT_TRUE(lent);
    EXPECT_EQ(lent->data[0], first->data);  // lent as decoded, no copy
    EXPECT_EQ(av_buffer_get_ref_count(first), 2);
    lent.reset();
    // The newest frame stays lent, whatever the writer did with it.
    loans.ReturnOlderFrames();
    EXPECT_EQ(av_buffer_get_ref_count(first), 2);
    // Once a newer one is out, libavcodec has the buffer back before its next call, so that
    // its pool cycles through no more buffers than it would alone.
    Frame newer = Decoded(large, 8);
    AVBufferRef* second = av_buffer_ref(newer->buf[0]);
    std::shared_ptr<const AVFrame> newerLent = loans.Lend(newer.get());
    ASSERT_TRUE(newerLent);
    loans.ReturnOlderFrames();
    EXPECT_EQ(av_buffer_get_ref_count(first), 1);
    EXPECT_EQ(av_buffer_get_ref_count(second), 2);
    newerLent.reset();
    av_buffer_unref(&first);
    av_buffer_unref(&second);
  }
}

}  // namespace
}  // namespace amfrt_test

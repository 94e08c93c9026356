/*
 * Starts a decoder component on the model backend, feeds it small generated buffers and compares
 * what comes out with the model's own samples. Start keeps the format and size in the fixture and
 * HoldsModelPicture judges pictures by them, so pictures can be checked only after Start. A number
 * n stands for an input throughout: Submit sends InputBytes(n), and the check builds the same
 * bytes again to get the seed, so no test has to store its input. NextSurface and ReachesEof poll
 * QueryOutput in steps of 1 ms up to a time limit.
 */
#include "model_component_fixture.h"

#include <thread>

#include "sim/amfrt/backend/model_picture.h"

namespace amfrt_test {

void ModelComponentTest::SetUp() {
  RuntimeTest::SetUp();
  // A fatal failure in SetUp keeps the test body from running, so no test goes on with another
  // backend.
  ASSERT_EQ(amfrt_set_backend(AMFRT_BACKEND_MODEL), 0);
}

void ModelComponentTest::ReleaseAll() {
  // The component goes before the context it was made from. Both pointers are null afterwards, so
  // a test may call Start again for another round.
  component_.Reset();
  context_.Reset();
  RuntimeTest::ReleaseAll();
}

void ModelComponentTest::Start(Device device, amf::AMF_SURFACE_FORMAT format, int width, int height) {
  format_ = format;
  width_ = width;
  height_ = height;
  context_ = NewContext(device);
  ASSERT_TRUE(context_);
  component_ = NewComponent(context_.Get(), u"AMFVideoDecoderHW_H265_MAIN10");
  ASSERT_TRUE(component_);
  ASSERT_EQ(component_->Init(format, width, height), amf::AMF_OK);
}

void ModelComponentTest::QueueTwoWhileDecodingIsHeld() {
  amfrt_hold_decoding(1);
  ASSERT_NO_FATAL_FAILURE(Start());
  const amf::AMF_RESULT first = Submit(0, 0);
  const amf::AMF_RESULT second = Submit(1, 1);
  // The hold is lifted before the results are asserted, because a failed assertion returns at once
  // and would leave decoding held.
  amfrt_hold_decoding(0);
  ASSERT_EQ(first, amf::AMF_OK);
  ASSERT_EQ(second, amf::AMF_OK);
}

std::vector<uint8_t> ModelComponentTest::InputBytes(int n) {
  // Lengths run from 3 to 7 bytes and values wrap at 256: input 10 has 3 bytes, 54, 61 and 68.
  std::vector<uint8_t> bytes(3 + n % 5);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(n * 31 + i * 7);
  return bytes;
}

amf::AMF_RESULT ModelComponentTest::Submit(int n, amf::amf_pts pts) {
  auto buffer = NewBuffer(context_.Get(), InputBytes(n), pts);
  return component_->SubmitInput(buffer.Get());
}

AMFPtr<amf::AMFSurface> ModelComponentTest::NextSurface(std::chrono::milliseconds patience) {
  auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    AMFPtr<amf::AMFData> data;
    amf::AMF_RESULT result = component_->QueryOutput(data.ReleaseAndGetAddressOf());
    if (result == amf::AMF_OK) return qdx::QueryAmfInterface<amf::AMFSurface>(data.Get());
    // The clock is read after a query, so even a patience of zero asks once. A result other than
    // AMF_OK and AMF_REPEAT ends the wait at once.
    if (result != amf::AMF_REPEAT || std::chrono::steady_clock::now() > end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

::testing::AssertionResult ModelComponentTest::ReachesEof() {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    AMFPtr<amf::AMFData> data;
    amf::AMF_RESULT result = component_->QueryOutput(data.ReleaseAndGetAddressOf());
    // An AMF_EOF that comes with data fails at the next check, as does a picture nobody took.
    if (result == amf::AMF_EOF && !data) return ::testing::AssertionSuccess();
    if (result != amf::AMF_REPEAT) return ::testing::AssertionFailure() << "QueryOutput gave " << result;
    if (std::chrono::steady_clock::now() > end) return ::testing::AssertionFailure() << "no AMF_EOF";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

::testing::AssertionResult ModelComponentTest::HoldsModelPicture(amf::AMFSurface* surface, int n, int index) {
  // A null surface is a plain failure, so callers can pass the result of NextSurface straight in.
  if (!surface) return ::testing::AssertionFailure() << "no surface";
  qdxplay::Picture picture = ReadSurface(surface);
  int bits = format_ == amf::AMF_SURFACE_P010 ? 10 : 8;
  if (picture.width != width_ || picture.height != height_ || picture.bitDepth != bits) {
    return ::testing::AssertionFailure()
           << "picture " << picture.width << "x" << picture.height << " of " << picture.bitDepth << " bits";
  }
  std::vector<uint8_t> bytes = InputBytes(n);
  uint32_t seed = amfrt::ModelSeed(bytes.data(), bytes.size());
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma sizes round up: a 63x47 picture has chroma planes of 32x24.
    int width = plane == 0 ? width_ : (width_ + 1) / 2;
    int height = plane == 0 ? height_ : (height_ + 1) / 2;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned expected = amfrt::ModelSample(seed, index, plane, x, y, bits);
        unsigned actual = SampleAt(picture, plane, x, y);
        if (actual != expected) {
          return ::testing::AssertionFailure() << "input " << n << " plane " << plane << " (" << x << "," << y
                                               << "): " << actual << " instead of " << expected;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace amfrt_test

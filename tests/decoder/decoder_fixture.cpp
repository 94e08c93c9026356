/*
 * Puts the simulated runtime, host and system into a known state before each test, and checks
 * afterwards that no AMF, Direct3D or WMI object is left. In between, tests feed payloads to a
 * decoder, poll it for frames and get copies that stay valid after the decoder moves on. Expected
 * pixels are computed from the input bytes and the decode position with the model backend's own
 * functions, so no reference files are needed. Decoders must be gone before TearDown counts
 * objects, which holds when they are locals of the test body.
 */
#include "decoder_fixture.h"

#include <thread>

#include "frame_reader.h"
#include "gpusurvey_control.h"
#include "host_control.h"
#include "sim/amfrt/backend/model_picture.h"
#include "stream_records.h"
#include "winapi_d3d_control.h"
#include "winapi_machine.h"

namespace decoder_test {
namespace {

// The model backend's picture for a buffer of these bytes, decoded as the index-th since the
// component's Init or last Flush.
qdxplay::Picture ModelPicture(const std::vector<uint8_t>& bytes, int index, int width, int height,
                              int bitDepth) {
  // The seed comes from the input bytes alone; the decode position enters separately with each
  // sample. The same payload can therefore be checked at different positions.
  const uint32_t seed = amfrt::ModelSeed(bytes.data(), bytes.size());
  const int sampleBytes = bitDepth > 8 ? 2 : 1;
  qdxplay::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.bitDepth = bitDepth;
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma planes are half size in both directions, rounded up so that odd sizes keep their last
    // column and row. At 64x48 they are 32x24, which makes 3072 + 768 + 768 = 4608 bytes at 8
    // bits; a width of 65 would give 33.
    const int planeWidth = plane == 0 ? width : (width + 1) / 2;
    const int planeHeight = plane == 0 ? height : (height + 1) / 2;
    for (int y = 0; y < planeHeight; ++y) {
      for (int x = 0; x < planeWidth; ++x) {
        const unsigned value = amfrt::ModelSample(seed, index, plane, x, y, bitDepth);
        // Samples deeper than 8 bits are stored low byte first: 0x2A5 becomes A5, 02.
        picture.bytes.push_back(uint8_t(value));
        if (sampleBytes == 2) picture.bytes.push_back(uint8_t(value >> 8));
      }
    }
  }
  return picture;
}

}  // namespace

StreamDescription ModelStream(uint32_t fourcc) { return Description(fourcc, kModelWidth, kModelHeight); }

void PutPayload(CAMFDecoder* decoder, int payloadIndex, int64_t pts) {
  Packet packet(PayloadFor(payloadIndex), pts);
  ASSERT_EQ(decoder->PutData(packet.get()), 0) << "packet " << payloadIndex;
}

::testing::AssertionResult HoldsModelPicture(const Frame& frame, int payloadIndex, int decodeIndex) {
  return HoldsModelPictureOf(frame, PayloadFor(payloadIndex), decodeIndex);
}

::testing::AssertionResult HoldsModelPictureOf(const Frame& frame, const std::vector<uint8_t>& input,
                                               int decodeIndex) {
  // The size is taken from the frame's own record, so this judges the pixels only. A test that
  // cares about the dimensions has to check them itself.
  const qdxplay::Picture expected =
      ModelPicture(input, decodeIndex, frame.record.width, frame.record.height, 8);
  if (frame.picture.bytes == expected.bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the frame of time " << frame.record.pts << " does not hold the picture of " << input.size()
         << " bytes of input decoded as number " << decodeIndex;
}

void CloseAndDelete::operator()(CAMFDecoder* decoder) const {
  decoder->Close();
  delete decoder;
}

// UseMachine comes last: it creates devices, which a Direct3D fault left from an earlier test
// could make fail, and it sets the adapters and controllers that winapi_machine_reset would
// otherwise wipe.
void DecoderTest::SetUp() {
  amfrt_reset();
  ASSERT_EQ(amfrt_set_backend(AMFRT_BACKEND_MODEL), 0);
  qdx::host::Reset();
  qdx::gpusurvey::Reset();
  winapi_machine_reset();
  winapi_d3d_clear_faults();
  UseMachine(Machine{});
}

void DecoderTest::TearDown() {
  amfrt_fault_clear();
  // The fixture's own devices must go before the counts below, or they would show up as leaks.
  machine_.Release();
  qdx::host::Reset();
  EXPECT_EQ(amfrt_live_objects(nullptr), 0) << "AMF objects left alive";
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u) << "Direct3D objects left alive";
  EXPECT_EQ(winapi_machine_live_wmi_objects(), 0u) << "WMI objects left alive";
}

void DecoderTest::UseMachine(const Machine& machine) { ASSERT_TRUE(machine_.Use(machine)); }

void DecoderTest::AddFault(const char* method, long nthCall, int result, bool nullObject, long repeat) {
  // The runtime takes the repeat count before the result, unlike this method, where it comes last
  // to have a default.
  ASSERT_EQ(amfrt_fault_add(method, nthCall, repeat, result, nullObject ? 1 : 0), 0) << method;
}

DecoderPtr DecoderTest::NewDecoder() { return DecoderPtr(new CAMFDecoder()); }

DecoderPtr DecoderTest::NewReadyDecoder(const StreamDescription& desc, const CodecConfigSet* config) {
  DecoderPtr decoder = NewDecoder();
  // Not fatal, as a function that returns a value cannot use ASSERT. The caller still gets the
  // refused instance, and its deleter closes it like any other.
  EXPECT_EQ(decoder->Init(&desc, config), 1)
      << "Init refused; last error " << std::hex << decoder->LastErrorCode();
  return decoder;
}

Frame DecoderTest::Snapshot(const DecodedFrame& frame, bool readPixels) {
  Frame copy;
  // This copies the record's pointers, not what they point to. Later the surface pointer is good
  // for comparing only, since the pool may reuse the surface; blobs and pixels are copied
  // separately below.
  copy.record = frame;
  // Kept apart from the blobs because a missing list and an empty one both give no blobs.
  copy.hasSideData = frame.sideData != nullptr;
  copy.sideData = Blobs(frame.sideData);
  if (readPixels) {
    qdxplay::FrameReader reader;
    std::string error;
    EXPECT_TRUE(reader.Read(frame, &copy.picture, &error)) << error;
  }
  return copy;
}

std::vector<Frame> DecoderTest::CollectFrames(CAMFDecoder* decoder, size_t count,
                                              std::chrono::milliseconds timeout, bool readPixels) {
  std::vector<Frame> frames;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Ends at whichever comes first, so a timeout returns fewer frames without failing and callers
  // must check the size. Frames beyond the count stay in the decoder.
  while (frames.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (const DecodedFrame* frame = decoder->GetFrame()) {
      frames.push_back(Snapshot(*frame, readPixels));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return frames;
}

std::vector<std::string> DecoderTest::Log() const { return qdx::host::LogLines(); }

void DecoderTest::ClearLog() { qdx::host::ClearLog(); }

}  // namespace decoder_test

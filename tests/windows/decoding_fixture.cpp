/*
 * Drives one decoder through the plug-in's entry points and checks what comes out against what
 * went in. StartDecoding has to come first, as it binds the runtime and creates the decoder that
 * the other methods use. Submit records the bytes and time of each packet, and TakeFrame builds
 * the expected frame from those records and the number delivered so far. Reset empties these
 * records along with the decoder, so counting restarts at 0. TearDown destroys the decoder and
 * then looks for leaked runtime objects.
 */
#include "decoding_fixture.h"

#include <algorithm>

#include "platform/amf/types.h"
#include "stream_input.h"

namespace qdx::wintest {

namespace {

constexpr uint32_t kSideDataType = 7;

// The frame carries the one entry that came with the packet of its time.
void ExpectSideData(const SideDataList* list, const std::vector<uint8_t>& bytes) {
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1);
  const SideDataEntry& entry = *list->entries[0];
  EXPECT_EQ(entry.type, kSideDataType);
  EXPECT_EQ(std::vector<uint8_t>(entry.data, entry.data + entry.size), bytes);
}

}  // namespace

void DecodingFixture::StartDecoding(const StreamCase& stream) {
  stream_ = stream;
  hostDevice_ = nullptr;
  inputs_.clear();
  times_.clear();
  delivered_ = 0;
  sideData_.clear();
  record_ = nullptr;
  runtime_ = AmfrtRuntime::Load();
  // A fatal assertion leaves only this function. The decoder is still null then, which
  // FinishDecoding takes as nothing to destroy.
  ASSERT_NE(runtime_, nullptr) << "amfrt64.dll or its control functions are missing";
  runtime_->reset();
  ASSERT_EQ(runtime_->setBackend(AMFRT_BACKEND_MODEL), 0);
  ShareDevice(stream.device);
  if (stream.device == SharedDevice::D3D9) hostDevice_ = HostDevices::Shared().D3D9();
  if (stream.device == SharedDevice::D3D11) hostDevice_ = HostDevices::Shared().D3D11();

  const auto desc = DescribeStream(stream.fourcc, kWidth, kHeight, stream.depthCode2, stream.depthCode);
  // The set is a local that Create gets by address, so it is built here to stay alive across the
  // call.
  const CodecConfigSet config =
      stream.configuration ? ConfigurationInSlot0(*stream.configuration) : CodecConfigSet{};
  const Creation creation = Create(*desc, stream.configuration ? &config : nullptr);
  ASSERT_NE(creation.decoder, nullptr)
      << "Create refused the stream, error 0x" << std::hex << creation.errorOut;
  decoder_ = creation.decoder;
}

void DecodingFixture::FinishDecoding() {
  // Makes a second call harmless: a test may finish by itself, and TearDown calls this again.
  if (!decoder_) return;
  Destroy(decoder_);
  decoder_ = nullptr;
  EXPECT_EQ(runtime_->liveObjects(nullptr), 0) << "AMF objects left after Destroy";
}

void DecodingFixture::TearDown() {
  FinishDecoding();
  PluginFixture::TearDown();
}

void DecodingFixture::Submit(int n, int64_t pts, std::vector<uint8_t> sideData) {
  const std::vector<uint8_t> bytes = PacketBytes(stream_.fourcc, n);
  HostPacket packet(bytes, pts);
  if (!sideData.empty()) {
    packet.AttachSideData(kSideDataType, sideData);
    // The entry is filed under the packet's time, the only link between a delivered frame and its
    // packet's side data. Packets that carry side data therefore need distinct times.
    sideData_[pts] = std::move(sideData);
  }
  inputs_.push_back(bytes);
  times_.push_back(pts);
  EXPECT_EQ(Entry().PutData(decoder_, packet.Record()), 0) << "packet " << n;
  // H.264 bytes go to the plug-in's input stream; those of other types are copied.
  EXPECT_EQ(packet.Record()->data == nullptr, stream_.fourcc == kFourccH264) << "packet " << n;
}

void DecodingFixture::EndStream() {
  // A zeroed packet, with neither data nor time, tells PutData that the stream ends.
  MediaPacket end{};
  EXPECT_EQ(Entry().PutData(decoder_, &end), 0);
}

void DecodingFixture::Reset() {
  Entry().Reset(decoder_);
  // The side data and the known frame record stay, so frames after a reset still have to arrive in
  // the same record.
  inputs_.clear();
  times_.clear();
  delivered_ = 0;
}

void DecodingFixture::HoldOutput() {
  ASSERT_EQ(runtime_->faultAdd("AMFComponent::QueryOutput", 1, AMFRT_FAULT_ALWAYS, amf::AMF_REPEAT, 0), 0);
}

void DecodingFixture::ReleaseOutput() { runtime_->faultClear(); }

// Needs at least one submitted packet not yet delivered, which TakeFrame checks before calling.
FrameExpectation DecodingFixture::NextExpectation() const {
  FrameExpectation expected;
  expected.model = ModelPicture{inputs_[size_t(delivered_)], delivered_, kWidth, kHeight, stream_.bits};
  // Pictures leave in submission order here; each takes the smallest time still waiting.
  std::vector<int64_t> ascending = times_;
  // With times 3000, 1000, 2000 the first frame should show packet 0 but carry 1000, the second
  // packet 1 with 2000.
  std::sort(ascending.begin(), ascending.end());
  expected.pts = ascending[size_t(delivered_)];
  expected.kind = stream_.kind;
  expected.hostDevice = hostDevice_;
  return expected;
}

bool DecodingFixture::TakeFrame() {
  const DecodedFrame* frame = Entry().GetFrame(decoder_);
  if (!frame) return false;
  // The surplus frame is reported and still counts as taken; going on would index past the
  // recorded packets.
  if (size_t(delivered_) >= inputs_.size()) {
    ADD_FAILURE() << "a frame more than the " << inputs_.size() << " packets submitted";
    return true;
  }
  if (record_) {
    EXPECT_EQ(frame, record_) << "each delivery reuses the one frame record";
  }
  record_ = frame;

  SCOPED_TRACE("frame " + std::to_string(delivered_));
  const FrameExpectation expected = NextExpectation();
  ExpectFrame(*frame, expected);
  auto sideData = sideData_.find(expected.pts);
  if (sideData != sideData_.end()) ExpectSideData(frame->sideData, sideData->second);
  ++delivered_;
  return true;
}

int DecodingFixture::CollectFrames(int count, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  int taken = 0;
  // A frame that fails its checks still counts, so the result tells how many arrived, not how many
  // were right.
  while (taken < count && GetTickCount64() < deadline) {
    if (TakeFrame()) {
      ++taken;
    } else {
      Sleep(5);
    }
  }
  return taken;
}

long DecodingFixture::QueryOutputCalls() const { return runtime_->callCount("AMFComponent::QueryOutput"); }

}  // namespace qdx::wintest

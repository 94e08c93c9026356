// AvcParser over the input data stream, with host buffers from the AMF runtime stand-in:
// one buffer per complete unit, the reads it makes, the references it keeps, and what
// it does when no buffer can be had. The runtime fixture checks that every test ends
// with no AMF object alive.
#include <gtest/gtest.h>

#include "access_unit_feed.h"
#include "avc_stream_builder.h"
#include "chunked_split.h"
#include "runtime_fixture.h"
#include "stream/amf_data_stream_amf.h"
#include "stream/avc_parser.h"

namespace avctest {
namespace {

using qdx::AMFPtr;

const SpsFields kSps;
const PpsFields kPps;

Bytes Picture(uint32_t frameNum, uint32_t dataBytes = 24) { return PictureSlice(frameNum, 0, dataBytes); }

void Append(amf::AMFDataStreamAMF* stream, const Bytes& bytes) {
  ASSERT_TRUE(qdxplay::AppendCopy(stream, bytes.data(), bytes.size()));
}

// Forwards to the input data stream and notes the size of every read asked for.
class ReadRecorder : public amf::AMFDataStream {
 public:
  explicit ReadRecorder(amf::AMFDataStream* inner) : inner_(inner) {}
  amf::amf_long Acquire() override { return ++references_; }
  amf::amf_long Release() override { return --references_; }
  amf::AMF_RESULT QueryInterface(const amf::AMFGuid&, void**) override { return amf::AMF_NO_INTERFACE; }
  amf::AMF_RESULT Open(const WCHAR*, amf::AMF_STREAM_OPEN, amf::AMF_FILE_SHARE) override {
    return amf::AMF_OK;
  }
  amf::AMF_RESULT Close() override { return amf::AMF_OK; }
  amf::AMF_RESULT Read(void* data, amf::amf_size size, amf::amf_int64* read) override {
    reads.push_back(size);
    return inner_->Read(data, size, read);
  }
  amf::AMF_RESULT Write(const void* data, amf::amf_size size, amf::amf_int64* written) override {
    return inner_->Write(data, size, written);
  }
  amf::AMF_RESULT Seek(amf::AMF_SEEK_ORIGIN origin, amf::amf_int64 position,
                       amf::amf_int64* newPosition) override {
    return inner_->Seek(origin, position, newPosition);
  }
  amf::AMF_RESULT GetPosition(amf::amf_int64* position) override { return inner_->GetPosition(position); }
  amf::AMF_RESULT GetSize(amf::amf_int64* size) override { return inner_->GetSize(size); }
  amf::amf_bool IsSeekable() override { return inner_->IsSeekable(); }

  std::vector<amf::amf_size> reads;
  amf::amf_long references_ = 0;

 private:
  amf::AMFDataStream* inner_;
};

class AvcParserTest : public amfrt_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    context_ = NewContext(amfrt_test::Device::Dx9);
    stream_ = AMFPtr<amf::AMFDataStreamAMF>(new amf::AMFDataStreamAMF());
  }
  void ReleaseAll() override {
    stream_.Reset();
    if (context_) context_->Terminate();
    context_.Reset();
    RuntimeTest::ReleaseAll();
  }

  // The next unit's bytes, checking that it is one host buffer of exactly those bytes.
  static Bytes Unit(AvcParser& parser) {
    AMFPtr<amf::AMFData> data;
    EXPECT_EQ(parser.QueryOutput(data.ReleaseAndGetAddressOf()), amf::AMF_OK);
    auto buffer = qdx::QueryAmfInterface<amf::AMFBuffer>(data.Get());
    if (!buffer) {
      ADD_FAILURE() << "no buffer";
      return {};
    }
    EXPECT_EQ(buffer->GetMemoryType(), amf::AMF_MEMORY_HOST);
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetNative());
    return Bytes(bytes, bytes + buffer->GetSize());
  }

  static void ExpectNothing(AvcParser& parser) {
    amf::AMFData* data = nullptr;
    EXPECT_EQ(parser.QueryOutput(&data), amf::AMF_NEED_MORE_INPUT);
    EXPECT_EQ(data, nullptr);
  }

  AMFPtr<amf::AMFContext> context_;
  AMFPtr<amf::AMFDataStreamAMF> stream_;
};

TEST_F(AvcParserTest, HandsOutAUnitOnceTheNextBeginsAndNeverTheMarker) {
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), Picture(0)});
  const Bytes second = Picture(1);
  AvcParser parser(stream_.Get(), context_.Get());
  ExpectNothing(parser);
  Append(stream_.Get(), first);
  ExpectNothing(parser);
  Append(stream_.Get(), Bytes(second.begin(), second.begin() + 8));  // the next slice header
  EXPECT_EQ(Unit(parser), first);
  ExpectNothing(parser);
  Append(stream_.Get(), Bytes(second.begin() + 8, second.end()));
  ExpectNothing(parser);
  Append(stream_.Get(), kEndOfStreamMarker);
  EXPECT_EQ(Unit(parser), second);
  ExpectNothing(parser);
}

TEST_F(AvcParserTest, ReadsInPiecesOf4096BytesOnlyUntilAUnitIsComplete) {
  const Bytes stream =
      Concat({SpsNal(kSps), PpsNal(kPps), Picture(0, 5000), Picture(1, 5000), Picture(2, 5000)});
  Append(stream_.Get(), stream);
  ReadRecorder recorder(stream_.Get());
  {
    AvcParser parser(&recorder, context_.Get());
    EXPECT_EQ(recorder.references_, 1) << "the parser keeps a reference on its stream";
    EXPECT_TRUE(recorder.reads.empty()) << "construction reads nothing";
    Unit(parser);
    EXPECT_EQ(recorder.reads, (std::vector<amf::amf_size>{4096, 4096}));
    Unit(parser);
    EXPECT_EQ(recorder.reads.size(), 3u);
    ExpectNothing(parser);  // the last read was short: nothing more has arrived
    for (amf::amf_size size : recorder.reads) EXPECT_EQ(size, 4096u);
  }
  EXPECT_EQ(recorder.references_, 0);
}

TEST_F(AvcParserTest, KeepsTheStreamAliveAndReadsOnlyWhatComesAfterTheDecodersSeek) {
  Append(stream_.Get(), Picture(7));  // left by an earlier parser, dropped by the seek below
  AvcParser parser(stream_.Get(), context_.Get());
  amf::amf_int64 position = 0;
  stream_->Seek(amf::AMF_SEEK_END, 0, &position);
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), Picture(0)});
  Append(stream_.Get(), Concat({first, Picture(1), kEndOfStreamMarker}));
  stream_.Reset();  // only the parser's reference is left
  EXPECT_EQ(Unit(parser), first);
  EXPECT_EQ(Unit(parser), Picture(1));
  ExpectNothing(parser);
}

TEST_F(AvcParserTest, KeepsTheUnitWhenNoBufferCanBeHad) {
  const Bytes first = Concat({SpsNal(kSps), PpsNal(kPps), Picture(0)});
  Append(stream_.Get(), Concat({first, Picture(1), kEndOfStreamMarker}));
  AvcParser parser(stream_.Get(), context_.Get());
  struct Fault {
    const char* method;
    int result;
    int nullObject;
  };
  // No buffer, a buffer reported as made but not handed out, a buffer without memory.
  const Fault faults[] = {{"AMFContext::AllocBuffer", amf::AMF_OUT_OF_MEMORY, 0},
                          {"AMFContext::AllocBuffer", amf::AMF_OK, 1},
                          {"AMFBuffer::GetNative", 0, 0}};
  for (const Fault& fault : faults) {
    ASSERT_EQ(amfrt_fault_add(fault.method, 1, 1, fault.result, fault.nullObject), 0);
    amf::AMFData* data = nullptr;
    EXPECT_EQ(parser.QueryOutput(&data), amf::AMF_OUT_OF_MEMORY) << fault.method;
    EXPECT_EQ(data, nullptr) << fault.method;
    amfrt_fault_clear();
  }
  EXPECT_EQ(Unit(parser), first);
  EXPECT_EQ(Unit(parser), Picture(1));
}

TEST_F(AvcParserTest, RefusesMissingArguments) {
  AvcParser parser(stream_.Get(), context_.Get());
  EXPECT_EQ(parser.QueryOutput(nullptr), amf::AMF_INVALID_POINTER);
  AvcParser withoutStream(nullptr, context_.Get());
  AvcParser withoutContext(stream_.Get(), nullptr);
  for (AvcParser* broken : {&withoutStream, &withoutContext}) {
    amf::AMFData* data = nullptr;
    EXPECT_EQ(broken->QueryOutput(&data), amf::AMF_NOT_INITIALIZED);
    EXPECT_EQ(data, nullptr);
  }
}

// The whole road, as input submission takes it: packets of every cutting queued on the
// data stream, the parser asked after each; the units are the splitter's.
TEST_F(AvcParserTest, UnitsThroughTheDataStreamEqualTheSplittersInEveryCutting) {
  Bytes stream = Concat({SpsNal(kSps), PpsNal(kPps)});
  for (uint32_t frame = 0; frame < 40; ++frame) {
    const Bytes picture = Concat({NalUnit(0x06, {0x05, 0x01, 0x40, 0x80}), Picture(frame, 100 + 97 * frame)});
    stream.insert(stream.end(), picture.begin(), picture.end());
  }
  const std::vector<Bytes> expected = SplitInChunks(stream, kWhole);
  ASSERT_EQ(expected.size(), 40u);
  for (const Chunking& chunking : {kWhole, kPages, kSingleBytes, kRandom}) {
    qdxplay::AccessUnitFeed feed(context_.Get());
    std::vector<Bytes> units;
    auto keep = [&units](amf::AMFBuffer& unit) {
      const auto* bytes = static_cast<const uint8_t*>(unit.GetNative());
      units.emplace_back(bytes, bytes + unit.GetSize());
    };
    size_t offset = 0;
    for (size_t size : ChunkSizes(stream.size(), chunking)) {
      ASSERT_TRUE(feed.Append(stream.data() + offset, size));
      offset += size;
      EXPECT_EQ(feed.Drain(keep), amf::AMF_NEED_MORE_INPUT);
    }
    feed.AppendEndOfStream();
    EXPECT_EQ(feed.Drain(keep), amf::AMF_NEED_MORE_INPUT);
    EXPECT_EQ(units, expected) << chunking.name;
  }
}

}  // namespace
}  // namespace avctest

// The input data stream: reads across blocks, when each block's bytes are released,
// seeking, the two ways a packet is taken, and the AMF interface contract.
#include "stream/amf_data_stream_amf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qdx/ref_ptr.h"
#include "tests/stream/allocation_failure.h"

namespace {

using amf::AMF_OK;
using amf::AMFDataStreamAMF;

// Records every release the stream makes: which block (its releaseContext) and the
// stream's copy of the record as it was during the call. Frees the bytes with
// delete[], as they were made.
struct ReleaseLog {
  std::vector<intptr_t> released;
  std::vector<MediaPacket> records;

  static void Release(void* context, MediaPacket* packet) {
    // The callback is a plain function and its context carries the block id, so the log is found
    // through Current(), which must be set whenever a block can be released.
    ReleaseLog* log = Current();
    log->released.push_back(reinterpret_cast<intptr_t>(context));
    // Copied before the bytes are freed. The data pointer in the saved record dangles afterwards
    // and may be compared but not read.
    log->records.push_back(*packet);
    delete[] packet->data;
  }
  static ReleaseLog*& Current() {
    static ReleaseLog* current = nullptr;
    return current;
  }
};

uint8_t* NewBytes(const std::string& bytes) {
  // An empty string still yields a non-null pointer, so an empty block is not mistaken for a
  // packet with null data, which the stream refuses.
  uint8_t* data = new uint8_t[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  return data;
}

class DataStreamTest : public testing::Test {
 protected:
  DataStreamTest() : stream_(new AMFDataStreamAMF) { ReleaseLog::Current() = &log_; }
  ~DataStreamTest() override {
    // Releasing the stream may release queued blocks, and those calls write to the log, so the log
    // has to stay current until this is done.
    stream_.Reset();
    ReleaseLog::Current() = nullptr;
  }

  // Queues a block of these bytes whose release is logged under `id`.
  void AppendLogged(const std::string& bytes, intptr_t id) {
    // Zeroed, so copyFn is null and the stream takes over these bytes instead of copying them.
    MediaPacket packet{};
    packet.data = NewBytes(bytes);
    packet.size = uint32_t(bytes.size());
    packet.releaseContext = reinterpret_cast<void*>(id);
    packet.releaseFn = &ReleaseLog::Release;
    ASSERT_EQ(stream_->AppendPacket(&packet), AMF_OK);
  }
  // Queues blocks whose releases are logged under their index.
  void AppendLogged(const std::vector<std::string>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) AppendLogged(blocks[i], intptr_t(i));
  }

  std::string Read(size_t size) {
    std::string out(size, '\0');
    // Starts at -1 so that a Read that leaves the count unset fails the check below. The clamp to
    // 0 then keeps resize from being asked for an enormous size.
    amf::amf_int64 count = -1;
    EXPECT_EQ(stream_->Read(out.data(), size, &count), AMF_OK);
    EXPECT_GE(count, 0);
    out.resize(size_t(std::max<amf::amf_int64>(count, 0)));
    return out;
  }

  ReleaseLog log_;
  qdx::AMFPtr<AMFDataStreamAMF> stream_;
};

TEST_F(DataStreamTest, ReadOnEmptyStreamGivesNothingThenLaterBytes) {
  EXPECT_EQ(Read(16), "");
  AppendLogged("late", 0);
  EXPECT_EQ(Read(16), "late");
}

struct ReadStep {
  size_t size;
  std::string expected;
  std::vector<intptr_t> releasedAfter;  // all releases so far, in order
};
struct ReadCase {
  const char* name;
  std::vector<std::string> blocks;
  std::vector<ReadStep> steps;
};

class DataStreamReadTest : public DataStreamTest, public testing::WithParamInterface<ReadCase> {};

// A block is released when a later read moves beyond it, not when its last byte is copied out, so
// the release log is compared after each step.
TEST_P(DataStreamReadTest, ReturnsBytesInOrderAndReleasesBlocksReadPast) {
  AppendLogged(GetParam().blocks);
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const ReadStep& step = GetParam().steps[i];
    EXPECT_EQ(Read(step.size), step.expected) << "read " << i;
    EXPECT_EQ(log_.released, step.releasedAfter) << "read " << i;
  }
}

// In the first case the read of 7 takes 3 + 2 + 2 bytes and leaves blocks 0 and 1 behind. Reading
// "hi" empties block 2 exactly and does not release it; the next read, which finds nothing, does.
// In the last case, asking for 3 bytes when 2 are left goes past the block, so it is released
// within that same read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamReadTest,
    testing::Values(
        ReadCase{"SpansThreeBlocksReleasingTheFirstTwo",
                 {"abc", "de", "fghi"},
                 {{7, "abcdefg", {0, 1}}, {2, "hi", {0, 1}}, {1, "", {0, 1, 2}}}},
        ReadCase{"ExactReadKeepsTheBlockUntilTheNextRead",
                 {"abc", "de"},
                 {{3, "abc", {}}, {1, "d", {0}}, {1, "e", {0}}}},
        ReadCase{"ZeroSizedReadReleasesAFinishedBlock", {"ab", "cd"}, {{2, "ab", {}}, {0, "", {0}}}},
        ReadCase{"LargerThanQueuedReturnsWhatThereIs", {"ab", "c"}, {{10, "abc", {0, 1}}, {5, "", {0, 1}}}},
        ReadCase{"EmptyBlocksArePassedOver",
                 {"", "ab", "", "", "cd"},
                 {{3, "abc", {0, 1, 2, 3}}, {1, "d", {0, 1, 2, 3}}}},
        ReadCase{"SmallReadsWalkThroughABlock", {"abcdef"}, {{2, "ab", {}}, {2, "cd", {}}, {3, "ef", {0}}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(DataStreamTest, ReadOfMoreThanACountCanHoldStillReturnsTheQueuedBytes) {
  AppendLogged("xyz", 0);
  char out[3];
  amf::amf_int64 count = 0;
  // The size asked for does not fit the signed count, and the buffer has room for 3 bytes, so the
  // stream must limit the copy to what is queued.
  EXPECT_EQ(stream_->Read(out, std::numeric_limits<amf::amf_size>::max(), &count), AMF_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::string(out, 3), "xyz");
}

TEST_F(DataStreamTest, ReadIntoNullBufferIsRefusedAndConsumesNothing) {
  AppendLogged("ab", 0);
  amf::amf_int64 count = -1;
  EXPECT_EQ(stream_->Read(nullptr, 2, &count), amf::AMF_INVALID_POINTER);
  EXPECT_EQ(Read(2), "ab");
}

TEST_F(DataStreamTest, SeekToBeginOrCurrentChangesNothing) {
  for (amf::AMF_SEEK_ORIGIN origin : {amf::AMF_SEEK_BEGIN, amf::AMF_SEEK_CURRENT}) {
    AppendLogged({"abc", "de"});
    ASSERT_EQ(Read(1), "a");
    // A value that no seek would report, so finding it afterwards shows that Seek left the
    // argument alone.
    amf::amf_int64 position = -7;
    EXPECT_EQ(stream_->Seek(origin, 0, &position), AMF_OK);
    EXPECT_EQ(position, -7);
    EXPECT_EQ(Read(4), "bcde") << origin;
    // Confirms that nothing is left over, since the next origin is tried on the same stream.
    EXPECT_EQ(Read(1), "") << origin;
  }
}

TEST_F(DataStreamTest, SeekToEndDiscardsEverythingAndLaterBlocksAreReadNext) {
  AppendLogged({"abc", "de", "f"});
  ASSERT_EQ(Read(1), "a");
  amf::amf_int64 position = -7;
  EXPECT_EQ(stream_->Seek(amf::AMF_SEEK_END, 0, &position), AMF_OK);
  EXPECT_EQ(position, -7);
  // Checked before any further read, so the releases come from the seek itself and do not wait for
  // the next Read.
  EXPECT_EQ(log_.released, (std::vector<intptr_t>{0, 1, 2}));  // the unread "bc" included
  EXPECT_EQ(Read(4), "");

  AppendLogged("new", 3);
  EXPECT_EQ(Read(4), "new");
}

TEST_F(DataStreamTest, ReleaseOfTheLastReferenceReleasesEveryBlock) {
  AppendLogged({"abc", "de"});
  ASSERT_EQ(Read(1), "a");
  // The fixture holds the single reference here, so this destroys the stream with block 0 partly
  // read and block 1 untouched.
  stream_.Reset();
  EXPECT_EQ(log_.released, (std::vector<intptr_t>{0, 1}));
}

// Fills a record with a pattern, so that every byte that the stream copies or
// leaves alone can be told apart.
MediaPacket PatternedPacket(uint8_t seed) {
  MediaPacket packet;
  uint8_t* raw = reinterpret_cast<uint8_t*>(&packet);
  // The pattern also fills size and the callback fields. A test must set those before
  // AppendPacket, or the stream would call through a pattern address.
  for (size_t i = 0; i < sizeof packet; ++i) raw[i] = uint8_t(seed + i);
  packet.data = nullptr;
  packet.sideData = nullptr;
  return packet;
}

bool SameBytes(const MediaPacket& a, const MediaPacket& b, size_t from, size_t to) {
  // Compares the half-open byte range from `from` up to `to`, both counted from the start of the
  // record.
  return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + from, reinterpret_cast<const uint8_t*>(&b) + from,
                     to - from) == 0;
}

TEST_F(DataStreamTest, PacketWithoutCopyFnIsTakenOverWithItsRecordIntact) {
  MediaPacket packet = PatternedPacket(1);
  packet.data = NewBytes("host");
  packet.size = 4;
  packet.releaseContext = reinterpret_cast<void*>(intptr_t(42));
  packet.releaseFn = &ReleaseLog::Release;
  packet.copyFn = nullptr;
  const MediaPacket original = packet;

  ASSERT_EQ(stream_->AppendPacket(&packet), AMF_OK);
  // The null pointer tells the host that its bytes now belong to the stream; the size stays as it
  // was.
  EXPECT_EQ(packet.data, nullptr);
  EXPECT_EQ(packet.size, 4u);
  EXPECT_EQ(Read(4), "host");
  // The read of 4 ended exactly at the end of the block, so one more read is needed before the
  // release is logged.
  EXPECT_EQ(Read(1), "");

  ASSERT_EQ(log_.records.size(), 1u);
  EXPECT_EQ(log_.released, (std::vector<intptr_t>{42}));
  // The record as queued: every byte the host set, data and size included.
  EXPECT_TRUE(SameBytes(log_.records[0], original, 0, sizeof(MediaPacket)));
}

// A copyFn that fills the whole record, beyond the 80 bytes it owns, so that the
// stream's own setting of the callback fields shows.
void CopyIntoFreshBytes(MediaPacket* destination, const MediaPacket* source) {
  *destination = PatternedPacket(100);
  // Allocated with new[], which suits both the delete[] in ReleaseLog::Release and the stream's
  // own freeing.
  destination->data = NewBytes(std::string(reinterpret_cast<const char*>(source->data), source->size));
  destination->size = source->size;
}

TEST_F(DataStreamTest, PacketWithCopyFnQueuesTheCopyAndKeepsThePacket) {
  // These bytes are on the stack, so a release that reached them instead of the copy would be an
  // invalid delete[].
  uint8_t hostBytes[] = {'c', 'o', 'p', 'y'};
  MediaPacket packet = PatternedPacket(1);
  packet.data = hostBytes;
  packet.size = 4;
  packet.releaseContext = reinterpret_cast<void*>(intptr_t(7));
  packet.releaseFn = &ReleaseLog::Release;
  packet.copyFn = &CopyIntoFreshBytes;
  const MediaPacket original = packet;

  ASSERT_EQ(stream_->AppendPacket(&packet), AMF_OK);
  EXPECT_TRUE(SameBytes(packet, original, 0, sizeof(MediaPacket)));
  // Asks for one byte more than there is, so the block is read past and released in this same
  // call.
  EXPECT_EQ(Read(5), "copy");

  ASSERT_EQ(log_.records.size(), 1u);
  const MediaPacket& queued = log_.records[0];
  EXPECT_NE(queued.data, hostBytes);
  // The queued record is checked in parts: up to byte 80 it holds what copyFn wrote, data and size
  // being the copy's own, and from byte 80 on it holds the host's callback fields, not the pattern
  // copyFn left there.
  EXPECT_TRUE(SameBytes(queued, PatternedPacket(100), 0, offsetof(MediaPacket, data)));
  EXPECT_TRUE(SameBytes(queued, PatternedPacket(100), offsetof(MediaPacket, size) + 4, 80));
  EXPECT_TRUE(SameBytes(queued, original, 80, sizeof(MediaPacket)));
}

TEST_F(DataStreamTest, CopiedBlockWithoutReleaseFnIsFreedWithDeleteArray) {
  uint8_t hostBytes[] = {'x', 'y'};
  MediaPacket packet{};
  packet.data = hostBytes;
  packet.size = 2;
  // The copy function fills releaseFn with pattern bytes, and the stream must put the packet's
  // null back before it decides how to free the block.
  packet.copyFn = &CopyIntoFreshBytes;
  ASSERT_EQ(stream_->AppendPacket(&packet), AMF_OK);
  EXPECT_EQ(Read(3), "xy");  // AddressSanitizer checks the kind of the free
  EXPECT_TRUE(log_.released.empty());
}

void CopyWithoutBytes(MediaPacket* destination, const MediaPacket* source) {
  // Gives a size but supplies no bytes, so the stream has to check the data pointer after the copy
  // as well as before it.
  destination->size = source->size;
}

TEST_F(DataStreamTest, RefusedPacketsAreLeftUnchanged) {
  uint8_t bytes[] = {1, 2, 3};
  struct Case {
    const char* name;
    uint8_t* data;
    uint32_t size;
    MediaPacketCopyFn copyFn;
  };
  const Case cases[] = {
      {"null data", nullptr, 3, nullptr},
      {"block of 2^31 bytes", bytes, 0x80000000u, nullptr},
      {"copy without bytes", bytes, 3, &CopyWithoutBytes},
  };
  for (const Case& c : cases) {
    MediaPacket packet = PatternedPacket(9);
    packet.data = c.data;
    packet.size = c.size;
    // Set so that a release of a refused packet would show in the log, which must still be empty
    // at the end.
    packet.releaseFn = &ReleaseLog::Release;
    packet.copyFn = c.copyFn;
    const MediaPacket original = packet;
    EXPECT_EQ(stream_->AppendPacket(&packet), amf::AMF_FAIL) << c.name;
    EXPECT_TRUE(SameBytes(packet, original, 0, sizeof(MediaPacket))) << c.name;
    EXPECT_EQ(Read(4), "") << c.name;
  }
  EXPECT_TRUE(log_.released.empty());
}

TEST_F(DataStreamTest, WriteQueuesACopyAndFailsWithoutMemory) {
  std::string bytes = "written";
  amf::amf_int64 written = 0;
  ASSERT_EQ(stream_->Write(bytes.data(), bytes.size(), &written), AMF_OK);
  EXPECT_EQ(written, 7);
  // Changes the source after the write; reading back a lower-case "written" proves that the stream
  // held its own copy.
  bytes[0] = 'W';
  {
    alloc_test::ScopedNthAllocationFailure failure(1);
    EXPECT_EQ(stream_->Write("more", 4, nullptr), amf::AMF_FAIL);
    EXPECT_TRUE(failure.Triggered());
  }
  // Asks for more than 7 bytes, so anything left behind by the failed write would show here.
  EXPECT_EQ(Read(16), "written");
}

TEST_F(DataStreamTest, PacketsPassingThroughAllocateNothingOnceTheStreamHeldAsMany) {
  constexpr int kPackets = 40;
  std::vector<uint8_t*> bytes;
  // Made ahead of the loop, so that the packets' own bytes are not counted as allocations by the
  // stream.
  for (int i = 0; i < kPackets; ++i) bytes.push_back(NewBytes("pkt" + std::to_string(i % 10)));
  char out[4];
  long allocations = 0;
  // Two packets in the stream at a time, one read through each step; a discard of what is
  // queued halfway, as a Reset makes.
  auto step = [&](int i, bool discard) {
    MediaPacket packet{};
    packet.data = bytes[size_t(i)];
    packet.size = 4;
    const long before = alloc_test::ThreadAllocationCount();
    // The packet of the step before was read exactly to its end and is still held, so this append
    // brings the stream to two.
    ASSERT_EQ(stream_->AppendPacket(&packet), AMF_OK);
    amf::amf_int64 read = 0;
    ASSERT_EQ(stream_->Read(out, sizeof out, &read), AMF_OK);
    if (discard) stream_->Seek(amf::AMF_SEEK_END, 0, nullptr);
    // Steps 0 and 1 are left out because the stream may allocate while it first grows to two
    // packets. From step 2 on, the discard at step 20 included, the storage must be reused.
    if (i >= 2) allocations += alloc_test::ThreadAllocationCount() - before;
    if (!discard) {
      EXPECT_EQ(read, 4) << i;
    }
  };
  for (int i = 0; i < kPackets; ++i) step(i, i == kPackets / 2);
  EXPECT_EQ(allocations, 0);
}

TEST_F(DataStreamTest, ABlockInTheNodeOfAnEarlierOneKeepsNothingOfIt) {
  AppendLogged("first", 42);
  EXPECT_EQ(Read(5), "first");
  EXPECT_EQ(Read(1), "");  // the first block is released, its node free for the next
  // A written block has no release function. If the reused node kept the first block's, the log
  // would show 42 twice.
  ASSERT_EQ(stream_->Write("second", 6, nullptr), AMF_OK);
  EXPECT_EQ(Read(6), "second");
  EXPECT_EQ(Read(1), "");
  // Written bytes are the stream's own, freed with delete[], not through the first block's
  // release function.
  EXPECT_EQ(log_.released, (std::vector<intptr_t>{42}));
}

TEST_F(DataStreamTest, QueryInterfaceKnowsExactlyTheTwoIds) {
  struct Case {
    const char* name;
    amf::AMFGuid id;
    amf::AMF_RESULT result;
  };
  const Case cases[] = {{"AMFInterface", amf::AMFInterface::IID(), AMF_OK},
                        {"AMFDataStream", amf::AMFDataStream::IID(), AMF_OK},
                        {"AMFBuffer", amf::AMFBuffer::IID(), amf::AMF_NO_INTERFACE},
                        {"AMFData", amf::AMFData::IID(), amf::AMF_NO_INTERFACE}};
  for (const Case& c : cases) {
    void* out = nullptr;
    ASSERT_EQ(stream_->QueryInterface(c.id, &out), c.result) << c.name;
    // The count is 1 (the fixture's) plus the reference handed out, if any.
    const amf::amf_long expectedCount = c.result == AMF_OK ? 2 : 1;
    // Acquire and Release return the new count, so this pair reads it without changing it: after a
    // successful query 3, then 2.
    EXPECT_EQ(stream_->Acquire(), expectedCount + 1) << c.name;
    EXPECT_EQ(stream_->Release(), expectedCount) << c.name;
    if (c.result == AMF_OK) {
      EXPECT_EQ(out, static_cast<amf::AMFDataStream*>(stream_.Get())) << c.name;
      // Gives back the reference from the query, so that the next case starts from a count of 1
      // again.
      EXPECT_EQ(static_cast<amf::AMFDataStream*>(out)->Release(), 1) << c.name;
    }
  }
}

TEST(DataStreamLifetime, CountStartsAtZeroAndTheLastReleaseDestroys) {
  // Static, so that the lambda below can use it without a capture and still convert to a plain
  // function pointer.
  static int released = 0;
  auto* stream = new AMFDataStreamAMF;
  // A new stream holds no reference of its own, so the first Acquire returns 1 and its owner must
  // take one before any Release.
  EXPECT_EQ(stream->Acquire(), 1);
  EXPECT_EQ(stream->Acquire(), 2);
  MediaPacket packet{};
  packet.data = NewBytes("z");
  packet.size = 1;
  packet.releaseFn = [](void*, MediaPacket* p) {
    ++released;
    delete[] p->data;
  };
  ASSERT_EQ(stream->AppendPacket(&packet), AMF_OK);
  EXPECT_EQ(stream->Release(), 1);
  EXPECT_EQ(released, 0);
  // The count reaches 0 and the stream deletes itself, which releases the unread packet; the
  // pointer must not be used after this.
  EXPECT_EQ(stream->Release(), 0);
  EXPECT_EQ(released, 1);
}

}  // namespace

// Fuzzes the input data stream with arbitrary sequences of its operations, checked
// against a plain byte queue: every read returns exactly the next queued bytes; no
// block is released while it has unread bytes, or twice; every block read past is
// released at once; refused packets stay unchanged; and when the last reference goes,
// everything is released (blocks freed with delete[] are left to LeakSanitizer).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "stream/amf_data_stream_amf.h"

namespace {

using namespace amf;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "data stream check failed: %s\n", what);
  std::abort();
}

// A block queued with a release callback; offsets count every byte queued so far.
struct TrackedBlock {
  uint64_t end;
  const uint8_t* data;
  MediaPacket packet;  // as appended: all of the queued record, or bytes 80..103 of a copy
  bool copied;
  int releases = 0;
};

struct Model {
  std::deque<uint8_t> unread;
  uint64_t queued = 0;  // bytes queued since the start
  uint64_t taken = 0;   // bytes read or discarded
  std::vector<TrackedBlock> blocks;
};

Model* g_model = nullptr;
const uint8_t* g_lastCopy = nullptr;  // the bytes that CopyPacket made last

constexpr size_t kTailOffset = offsetof(MediaPacket, releaseContext);

void ReleaseTracked(void* context, MediaPacket* record) {
  TrackedBlock& block = g_model->blocks.at(reinterpret_cast<uintptr_t>(context));
  Check(++block.releases == 1, "released once");
  Check(block.end <= g_model->taken, "released only once read or discarded");
  Check(record->data == block.data, "release gets the queued bytes");
  const size_t from = block.copied ? kTailOffset : 0;
  Check(std::memcmp(reinterpret_cast<uint8_t*>(record) + from,
                    reinterpret_cast<uint8_t*>(&block.packet) + from, sizeof(MediaPacket) - from) == 0,
        "release gets the queued record");
  delete[] record->data;
}

// Fills bytes 0..79 of the copy, as a host's copyFn does, with fresh bytes.
void CopyPacket(MediaPacket* destination, const MediaPacket* source) {
  std::memset(destination, 0x5A, kTailOffset);
  destination->data = new uint8_t[source->size];
  g_lastCopy = destination->data;
  std::memcpy(destination->data, source->data, source->size);
  destination->size = source->size;
}

// A copyFn that produces no bytes: the stream must refuse the copy.
void CopyNothing(MediaPacket* destination, const MediaPacket* source) { destination->size = source->size; }

void CheckPromptRelease(const Model& model) {
  for (const TrackedBlock& block : model.blocks)
    if (block.end < model.taken) Check(block.releases == 1, "blocks read past are released");
}

enum class AppendMode { kTakeOver, kTakeOverTracked, kCopyTracked, kCopy, kCopyFails, kNullData };

void Append(FuzzedDataProvider& input, AMFDataStreamAMF& stream, Model& model) {
  const auto mode = AppendMode(input.ConsumeIntegralInRange<int>(0, 5));
  std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 300));

  MediaPacket packet{};
  packet.pts = input.ConsumeIntegral<int64_t>();
  packet.size = uint32_t(bytes.size());
  const bool copied =
      mode == AppendMode::kCopyTracked || mode == AppendMode::kCopy || mode == AppendMode::kCopyFails;
  const bool tracked = mode == AppendMode::kTakeOverTracked || mode == AppendMode::kCopyTracked;
  uint8_t* hostBytes = new uint8_t[bytes.size()];
  std::copy(bytes.begin(), bytes.end(), hostBytes);  // an empty vector's data() may be null
  packet.data = mode == AppendMode::kNullData ? nullptr : hostBytes;
  if (copied) packet.copyFn = mode == AppendMode::kCopyFails ? &CopyNothing : &CopyPacket;
  if (tracked) {
    packet.releaseFn = &ReleaseTracked;
    packet.releaseContext = reinterpret_cast<void*>(uintptr_t(model.blocks.size()));
  }
  const MediaPacket before = packet;

  const AMF_RESULT result = stream.AppendPacket(&packet);
  if (mode == AppendMode::kNullData || mode == AppendMode::kCopyFails) {
    Check(result == AMF_FAIL, "refused packet fails");
    Check(std::memcmp(&packet, &before, sizeof packet) == 0, "refused packet unchanged");
    delete[] hostBytes;
    return;
  }
  Check(result == AMF_OK, "packet with data is queued");
  if (copied) {
    Check(std::memcmp(&packet, &before, sizeof packet) == 0, "copied packet unchanged");
    delete[] hostBytes;
  } else {
    Check(packet.data == nullptr, "taken-over packet loses its data");
  }
  if (tracked)
    model.blocks.push_back({model.queued + bytes.size(), copied ? g_lastCopy : hostBytes, before, copied});
  model.queued += bytes.size();
  model.unread.insert(model.unread.end(), bytes.begin(), bytes.end());
}

void Read(FuzzedDataProvider& input, AMFDataStreamAMF& stream, Model& model) {
  const bool unbounded = input.ConsumeBool();
  const size_t asked = unbounded ? SIZE_MAX : input.ConsumeIntegralInRange<size_t>(0, 400);
  // As large as asked, or for an unbounded read as what is queued, so that a write
  // beyond what may come back is caught.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[unbounded ? model.unread.size() : asked]);
  const size_t expected = std::min(asked, model.unread.size());
  model.taken += expected;  // before the call, as releases happen inside it
  amf_int64 count = -1;
  Check(stream.Read(buffer.get(), asked, &count) == AMF_OK, "read succeeds");
  Check(count == amf_int64(expected), "read returns what is queued, up to the size asked");
  for (size_t i = 0; i < expected; ++i) {
    Check(buffer[i] == model.unread.front(), "bytes in queue order");
    model.unread.pop_front();
  }
  if (expected < asked) {
    for (const TrackedBlock& block : model.blocks)
      Check(block.releases == 1, "a short read releases everything");
  }
}

void Discard(AMFDataStreamAMF& stream, Model& model, bool throughSeek) {
  model.taken = model.queued;  // before the call, as releases happen inside it
  if (throughSeek) {
    amf_int64 position = -7;
    Check(stream.Seek(AMF_SEEK_END, 0, &position) == AMF_OK && position == -7, "seek to the end");
  } else {
    stream.DiscardAll();
  }
  model.unread.clear();
  for (const TrackedBlock& block : model.blocks) Check(block.releases == 1, "discard releases everything");
}

void QueryInterface(FuzzedDataProvider& input, AMFDataStreamAMF& stream) {
  AMFGuid id = input.ConsumeBool() ? AMFDataStream::IID() : AMFInterface::IID();
  if (input.ConsumeBool())
    id.data4[input.ConsumeIntegralInRange<int>(0, 7)] ^= input.ConsumeIntegralInRange<uint8_t>(1, 255);
  const amf_long countBefore = stream.Acquire();
  void* out = nullptr;
  const AMF_RESULT result = stream.QueryInterface(id, &out);
  const bool known = id == AMFDataStream::IID() || id == AMFInterface::IID();
  Check(result == (known ? AMF_OK : AMF_NO_INTERFACE), "query result");
  if (known) {
    Check(out == static_cast<AMFDataStream*>(&stream), "query gives the stream");
    Check(static_cast<AMFDataStream*>(out)->Release() == countBefore, "query added one reference");
  }
  Check(stream.Release() == countBefore - 1, "count restored");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  Model model;
  g_model = &model;
  auto* stream = new AMFDataStreamAMF;
  stream->Acquire();

  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
      case 0:
      case 1:
        Append(input, *stream, model);
        break;
      case 2:
        Read(input, *stream, model);
        break;
      case 3: {
        const auto origin = AMF_SEEK_ORIGIN(input.ConsumeIntegralInRange<int>(0, 2));
        if (origin == AMF_SEEK_END) {
          Discard(*stream, model, true);
        } else {
          Check(stream->Seek(origin, input.ConsumeIntegral<int64_t>(), nullptr) == AMF_OK, "seek");
        }
        break;
      }
      case 4: {
        std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
        amf_int64 written = -1;
        Check(stream->Write(bytes.data(), bytes.size(), &written) == AMF_OK, "write");
        model.queued += bytes.size();
        model.unread.insert(model.unread.end(), bytes.begin(), bytes.end());
        break;
      }
      case 5:
        QueryInterface(input, *stream);
        break;
      case 6:
        Discard(*stream, model, false);
        break;
    }
    CheckPromptRelease(model);
  }

  model.taken = model.queued;  // destruction discards what is left
  Check(stream->Release() == 0, "last reference");
  for (const TrackedBlock& block : model.blocks)
    Check(block.releases == 1, "destruction releases everything");
  g_model = nullptr;
  return 0;
}

// Fuzzes the H.264 access-unit parser fed through the input data stream, as the decoder
// feeds it: the input is cut into packets (their sizes taken from the input too), each
// queued with AppendPacket and followed by queries until the parser has nothing, with
// end-of-stream markers now and then (bytes of the stream) and at the end (queued as the
// decoder queues it, telling the parser that nothing follows). Besides memory errors (the
// sanitizers), every run checks:
// - each unit is a run of the bytes fed, the units in order and apart, each beginning
//   with a start code;
// - the units do not depend on the cutting: the same bytes pushed at once into a bare
//   splitter give the same units;
// - with a memory bound of a few hundred bytes, a splitter fed the same packets and one
//   fed everything at once agree, and no unit exceeds the bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "access_unit_feed.h"
#include "platform/amf/interfaces.h"
#include "stream/avc_access_unit_splitter.h"

extern "C" amf::AMF_RESULT AMFInit(amf::amf_uint64 version, amf::AMFFactory** ppFactory);

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kEndOfStreamMarker{0x00, 0x00, 0x00, 0x01, 0x09};
constexpr size_t kSmallBound = 300;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "access-unit parser check failed: %s\n", what);
  std::abort();
}

// One context of the runtime stand-in for the whole run; it stays alive to the end.
amf::AMFContext* Context() {
  static amf::AMFContext* context = [] {
    amf::AMFFactory* factory = nullptr;
    amf::AMFContext* made = nullptr;
    Check(AMFInit(amf::AMF_FULL_VERSION, &factory) == amf::AMF_OK && factory, "AMFInit");
    Check(factory->CreateContext(&made) == amf::AMF_OK && made, "CreateContext");
    return made;
  }();
  return context;
}

void TakeUnits(AvcAccessUnitSplitter& splitter, std::vector<Bytes>* units) {
  for (; splitter.HasUnit(); splitter.PopUnit()) {
    const AvcByteSpan unit = splitter.FrontUnit();
    units->emplace_back(unit.data, unit.data + unit.size);
  }
}

// The parser's units after each packet, as the decoder's input submission asks for them.
std::vector<Bytes> ParserUnits(const std::vector<Bytes>& packets) {
  std::vector<Bytes> units;
  qdxplay::AccessUnitFeed feed(Context());
  auto keep = [&units](amf::AMFBuffer& unit) {
    Check(unit.GetMemoryType() == amf::AMF_MEMORY_HOST, "a unit is a host buffer");
    const auto* bytes = static_cast<const uint8_t*>(unit.GetNative());
    units.emplace_back(bytes, bytes + unit.GetSize());
  };
  for (const Bytes& packet : packets) {
    Check(feed.Append(packet.data(), packet.size()), "AppendPacket");
    Check(feed.Drain(keep) == amf::AMF_NEED_MORE_INPUT, "no unit means AMF_NEED_MORE_INPUT");
  }
  feed.AppendEndOfStream();
  Check(feed.Drain(keep) == amf::AMF_NEED_MORE_INPUT, "no unit means AMF_NEED_MORE_INPUT");
  return units;
}

bool BeginsWithStartCode(const Bytes& unit) {
  static const uint8_t kThree[] = {0, 0, 1};
  static const uint8_t kFour[] = {0, 0, 0, 1};
  return (unit.size() >= 4 && std::memcmp(unit.data(), kFour, 4) == 0) ||
         (unit.size() >= 3 && std::memcmp(unit.data(), kThree, 3) == 0);
}

void CheckRunsOfTheInput(const std::vector<Bytes>& units, const Bytes& fed) {
  size_t position = 0;
  for (const Bytes& unit : units) {
    Check(BeginsWithStartCode(unit), "a unit begins with a start code");
    const auto* found = static_cast<const uint8_t*>(
        memmem(fed.data() + position, fed.size() - position, unit.data(), unit.size()));
    Check(found != nullptr, "a unit is a run of the bytes fed, after the unit before");
    position = size_t(found - fed.data()) + unit.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<Bytes> packets;
  while (provider.remaining_bytes() > 0) {
    if (provider.ConsumeIntegralInRange<int>(0, 15) == 0) {
      packets.push_back(kEndOfStreamMarker);
    } else {
      const size_t packetSize = provider.ConsumeIntegralInRange<size_t>(1, 512);
      Bytes packet = provider.ConsumeBytes<uint8_t>(packetSize);
      if (!packet.empty()) packets.push_back(std::move(packet));
    }
  }
  Bytes fed;
  for (const Bytes& packet : packets) fed.insert(fed.end(), packet.begin(), packet.end());
  fed.insert(fed.end(), kEndOfStreamMarker.begin(), kEndOfStreamMarker.end());  // as the decoder ends

  const std::vector<Bytes> parserUnits = ParserUnits(packets);
  CheckRunsOfTheInput(parserUnits, fed);

  std::vector<Bytes> atOnce;
  AvcAccessUnitSplitter whole;
  whole.Push(fed.data(), fed.size());
  whole.EndOfInput();
  TakeUnits(whole, &atOnce);
  Check(atOnce == parserUnits, "units do not depend on the cutting");

  std::vector<Bytes> boundedInPackets;
  std::vector<Bytes> boundedAtOnce;
  AvcAccessUnitSplitter inPackets(kSmallBound);
  for (const Bytes& packet : packets) {
    inPackets.Push(packet.data(), packet.size());
    TakeUnits(inPackets, &boundedInPackets);
  }
  inPackets.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
  inPackets.EndOfInput();
  TakeUnits(inPackets, &boundedInPackets);
  AvcAccessUnitSplitter boundedWhole(kSmallBound);
  boundedWhole.Push(fed.data(), fed.size());
  boundedWhole.EndOfInput();
  TakeUnits(boundedWhole, &boundedAtOnce);
  Check(boundedInPackets == boundedAtOnce, "bounded units do not depend on the cutting");
  for (const Bytes& unit : boundedAtOnce) Check(unit.size() <= kSmallBound, "no unit beyond the bound");
  CheckRunsOfTheInput(boundedAtOnce, fed);
  return 0;
}

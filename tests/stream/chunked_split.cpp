/*
 * Drives the access-unit splitter with one stream cut in different ways and gathers the units as
 * copies. ChunkSizes plans the cuts, SplitInChunks pushes each piece and empties the splitter
 * through TakeUnits before the next push, and the end marker completes what remains.
 */
#include "chunked_split.h"

#include <algorithm>
#include <random>

#include "access_unit_digest.h"

namespace avctest {

std::vector<size_t> ChunkSizes(size_t total, const Chunking& chunking) {
  std::vector<size_t> sizes;
  std::mt19937 random(chunking.seed);
  for (size_t done = 0; done < total;) {
    size_t size = chunking.fixedSize;
    if (size == 0) {
      // clang-format off
      switch (random() % 3) {
        case 0: size = 1 + random() % 4; break;
        case 1: size = 1 + random() % 100; break;
        default: size = 1 + random() % 9000; break;
      }
      // clang-format on
    }
    // Trims the last piece to what remains; for kWhole, SIZE_MAX becomes the total. A size is at
    // least 1 before this, so the loop moves on, and a total of 0 gives no pieces.
    size = std::min(size, total - done);
    sizes.push_back(size);
    done += size;
  }
  return sizes;
}

std::vector<Bytes> TakeUnits(AvcAccessUnitSplitter& splitter) {
  std::vector<Bytes> units;
  for (; splitter.HasUnit(); splitter.PopUnit()) {
    const AvcByteSpan unit = splitter.FrontUnit();
    // The bytes are copied out before PopUnit gives up the unit that the span describes.
    units.emplace_back(unit.data, unit.data + unit.size);
  }
  return units;
}

std::vector<Bytes> SplitInChunks(const Bytes& stream, const Chunking& chunking, size_t maxUnitBytes) {
  AvcAccessUnitSplitter splitter(maxUnitBytes);
  std::vector<Bytes> units;
  auto take = [&] {
    for (Bytes& unit : TakeUnits(splitter)) units.push_back(std::move(unit));
  };
  size_t offset = 0;
  for (size_t size : ChunkSizes(stream.size(), chunking)) {
    splitter.Push(stream.data() + offset, size);
    offset += size;
    take();
  }
  splitter.Push(kEndOfStreamMarker.data(), kEndOfStreamMarker.size());
  splitter.EndOfInput();
  take();
  return units;
}

std::vector<Bytes> TrimZeros(const std::vector<Bytes>& units) {
  std::vector<Bytes> trimmed;
  for (const Bytes& unit : units) {
    const qdxplay::ByteRange range = qdxplay::TrimZeroBytes(unit.data(), unit.size());
    trimmed.emplace_back(range.data, range.data + range.size);
  }
  return trimmed;
}

}  // namespace avctest

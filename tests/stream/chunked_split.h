// Feeding a stream to the access-unit splitter in the packet cuttings that the tests
// try: whole, 4096 bytes, single bytes, random sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "avc_stream_builder.h"
#include "stream/avc_access_unit_splitter.h"

namespace avctest {

struct Chunking {
  std::string name;
  size_t fixedSize;  // 0: random sizes from `seed`
  uint32_t seed;
};

const Chunking kWhole{"whole", SIZE_MAX, 0};
const Chunking kPages{"4096", 4096, 0};
const Chunking kSingleBytes{"1-byte", 1, 0};
const Chunking kRandom{"random", 0, 20240611};

// Sizes that add up to `total`. Random sizes mix single bytes, short pieces and pieces
// of several kilobytes, so that start codes and slice headers are cut at every place.
std::vector<size_t> ChunkSizes(size_t total, const Chunking& chunking);

// Every complete unit the splitter holds, popped.
std::vector<Bytes> TakeUnits(AvcAccessUnitSplitter& splitter);

// The splitter's units for the stream pushed in chunks, then the end-of-stream marker
// 00 00 00 01 09 and the end of the input, as the decoder's parser gives them at the end of
// the stream: the marker completes the last unit.
std::vector<Bytes> SplitInChunks(const Bytes& stream, const Chunking& chunking,
                                 size_t maxUnitBytes = AvcAccessUnitSplitter::kDefaultMaxUnitBytes);

// Each unit with its leading and trailing zero bytes set aside.
std::vector<Bytes> TrimZeros(const std::vector<Bytes>& units);

// The end-of-stream marker that the decoder appends.
const Bytes kEndOfStreamMarker{0, 0, 0, 1, 9};

}  // namespace avctest

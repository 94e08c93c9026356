// How qdx-play --access-units names an access unit: "index size md5", taken over the
// unit's bytes with its leading and trailing zero bytes set aside, so that lists from
// splitters that place the zero bytes between units differently compare line for line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qdxplay {

struct ByteRange {
  const uint8_t* data;
  size_t size;
};

// The bytes between the first and the last byte that is not zero; empty when all are.
ByteRange TrimZeroBytes(const uint8_t* data, size_t size);

// "index size md5" of the trimmed bytes, md5 in lower-case hex, without a line end.
std::string AccessUnitLine(size_t index, const uint8_t* data, size_t size);

}  // namespace qdxplay

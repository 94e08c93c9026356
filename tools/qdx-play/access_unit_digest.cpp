/*
 * Builds the line that identifies an access unit; trimming only narrows the range over the
 * caller's bytes, and libavutil hashes what is left.
 */
#include "access_unit_digest.h"

#include <cstdio>

extern "C" {
#include <libavutil/md5.h>
}

namespace qdxplay {

ByteRange TrimZeroBytes(const uint8_t* data, size_t size) {
  size_t begin = 0;
  while (begin < size && data[begin] == 0) ++begin;
  size_t end = size;
  while (end > begin && data[end - 1] == 0) --end;
  return {data + begin, end - begin};
}

std::string AccessUnitLine(size_t index, const uint8_t* data, size_t size) {
  const ByteRange trimmed = TrimZeroBytes(data, size);
  uint8_t digest[16];
  av_md5_sum(digest, trimmed.data, trimmed.size);
  // Two 20-digit numbers, two spaces, 32 hex digits and the NUL need 75 bytes.
  char line[96];
  int length = std::snprintf(line, sizeof line, "%zu %zu ", index, trimmed.size);
  for (uint8_t byte : digest)
    length += std::snprintf(line + length, sizeof line - size_t(length), "%02x", byte);
  return std::string(line, size_t(length));
}

}  // namespace qdxplay

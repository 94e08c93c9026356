// Finding the start codes (00 00 01) of an H.264 Annex B byte stream, which is most of
// the work of splitting it (every byte is looked at once), and the runs of zero bytes
// that emulation prevention bytes (00 00 03) need.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kNoStartCode = SIZE_MAX;

// The offset of the 01 of the first 00 00 01 whose 01 lies in [from, end), or
// kNoStartCode. The two bytes before `from` are read too: from >= 2.
size_t FindStartCode(const uint8_t* bytes, size_t from, size_t end);

// Whether two zero bytes follow each other anywhere in the `size` bytes: without that
// there is no emulation prevention byte among them.
bool HasZeroPair(const uint8_t* bytes, size_t size);

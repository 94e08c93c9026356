// What an H.265 decoder learns from its configuration record when it opens: the sample
// format of the sequence parameter set it would decode with.
//
// The record is either an hvcC box's payload (ISO/IEC 14496-15) or parameter sets in
// start-code form; like FFmpeg's decoder, a record is taken for hvcC when it is longer than 3
// bytes and does not begin with 00 00 00 or 00 00 01. The reader reads the video parameter
// sets far enough to know which exist, and the sequence parameter sets up to their bit depths,
// with the checks that a decoder makes on those fields. Of the sequence parameter sets that
// read well, the one with the lowest id gives the format.
//
// Threading: a pure function; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantadec {

struct SampleFormat {
  unsigned
      chromaFormatIdc;  // 0 monochrome (also for separately coded colour planes), 1 4:2:0, 2 4:2:2, 3 4:4:4
  unsigned bitDepth;    // of luma and chroma alike: 8, 9, 10 or 12
};

struct ConfigurationReading {
  // False when the record as a whole is malformed (an hvcC entry that runs past the record's
  // end): a decoder refuses to open with it. Damaged parameter sets are only left unused.
  bool wellFormed = true;
  std::optional<SampleFormat> format;  // none when no sequence parameter set read well
};

ConfigurationReading ReadHevcConfiguration(const uint8_t* record, size_t size);

}  // namespace vantadec

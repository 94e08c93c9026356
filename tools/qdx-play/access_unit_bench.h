// qdx-play --access-units FILE --bench: our access-unit splitting against FFmpeg's H.264
// parser on the same bytes in memory, in one run. Both sides are fed the stream in pieces
// of 4096 bytes from memory and take each unit as it comes out:
// - ours: AvcAccessUnitSplitter::Push of each piece, then every complete unit popped;
//   after the last piece the end-of-stream marker completes the last unit;
// - FFmpeg's: av_parser_parse2 (libavcodec's h264 parser) on each piece, then one call
//   without data that flushes the last unit.
// A pass takes the whole stream once. Each side runs in rounds of about 50 ms: one new
// splitter or parser takes the stream pass after pass, as one long stream, and at the end
// of the round gives its last unit. Rounds alternate between the sides until each has
// run at least a second; the MB/s count the stream's bytes of every pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qdxplay {

// Prints the MB/s (10^6 bytes per second) of both and, on its last line, "ratio R"
// (ours over FFmpeg's). Returns the exit code.
int RunAccessUnitBench(const std::string& name, const std::vector<uint8_t>& stream);

}  // namespace qdxplay

// qdx-play --access-units as a user runs it: its lines against FFmpeg's parser on the same
// file whatever the packet cutting, its refusals, and the benchmark's last line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>
#include <vector>

#include "access_unit_digest.h"
#include "avc_stream_builder.h"
#include "chunked_split.h"
#include "ffmpeg_h264_parser.h"
#include "shared_streams.h"

namespace avctest {
namespace {

// Runs the player through the shell and compares its stdout and exit code with expectations worked
// out in this process. QdxPlay starts the program and collects both results. TestStream supplies
// the path of an input file, and FfmpegLines turns that file's bytes into the text the player must
// print. The tests combine them for listing, refusal and benchmark runs.
struct ProgramRun {
  int exitCode;
  std::string out;
};

// Runs qdx-play (beside this program in bin/) with the arguments; stderr is dropped.
ProgramRun QdxPlay(const std::string& arguments) {
  // The path is relative to the working directory: started elsewhere, the shell finds no program
  // and exits with 127, which fails every test here.
  const std::string command = "./qdx-play " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  ProgramRun run{0, ""};
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = pclose(pipe);
  // A run ended by a signal becomes -1, so a crash cannot pass for the refusal code 1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string FfmpegLines(const Bytes& stream) {
  std::string lines;
  size_t index = 0;
  for (const Bytes& unit : qdxplay::SplitWithFfmpeg(stream.data(), stream.size(), 4096)) {
    // Units are numbered from 0 and each line ends in a newline, as the result is compared with
    // the whole output.
    lines += qdxplay::AccessUnitLine(index++, unit.data(), unit.size()) + "\n";
  }
  return lines;
}

// A stream of its own when the shared streams are absent.
std::string TestStream() {
  const std::string folder = SharedH264Folder();
  if (!folder.empty()) return folder + "/CI1_FT_B.264";
  const std::string path = testing::TempDir() + "qdx_play_units.264";
  const SpsFields sps;
  const PpsFields pps;
  ExpectedStream stream;
  stream.Add(SpsNal(sps)).Add(PpsNal(pps));
  for (uint32_t frame = 0; frame < 30; ++frame) {
    SliceFields slice;
    // Both counters wrap, yet neighbouring frames still differ: frame 15 gives 15 and 14, frame 16
    // gives 0 and 0.
    slice.frameNum = frame % 16;
    slice.picOrderCntLsb = (2 * frame) % 16;
    slice.dataBytes = 300 + 50 * frame;
    stream.Add(SliceNal(slice, sps, pps));
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(stream.bytes().data(), 1, stream.bytes().size(), file);
    std::fclose(file);
  }
  return path;
}

TEST(QdxPlayAccessUnits, LinesEqualFfmpegsWhateverThePacketCutting) {
  const std::string path = TestStream();
  const std::string expected = FfmpegLines(ReadFileBytes(path));
  // An unreadable file yields no units, and two empty texts would compare equal.
  ASSERT_FALSE(expected.empty());
  for (const char* cutting : {"", "--chunk 4096", "--chunk 1", "--chunk random --seed 7"}) {
    const ProgramRun run = QdxPlay("--access-units '" + path + "' " + cutting);
    EXPECT_EQ(run.exitCode, 0) << cutting;
    EXPECT_EQ(run.out, expected) << cutting;
  }
}

TEST(QdxPlayAccessUnits, RefusesWhatItCannotDo) {
  const std::string path = TestStream();
  const std::string file = "--access-units '" + path + "'";
  const std::vector<std::string> refused = {"--access-units /nonexistent/stream.264",
                                            "--access-units",
                                            file + " --chunk 0",
                                            file + " --chunk lots",
                                            file + " --seed -1",
                                            file + " --unknown"};
  for (const std::string& arguments : refused) {
    const ProgramRun run = QdxPlay(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments;
    // A bad option must be caught before the first unit line is printed.
    EXPECT_TRUE(run.out.empty()) << arguments;
  }
}

TEST(QdxPlayAccessUnits, BenchEndsWithTheRatio) {
  const ProgramRun run = QdxPlay("--access-units '" + TestStream() + "' --bench");
  ASSERT_EQ(run.exitCode, 0);
  // Starting at size - 2 steps over the final newline. Output of a single line has no earlier one,
  // so npos selects the whole text.
  const size_t lastLine = run.out.rfind('\n', run.out.size() - 2);
  const std::string last = run.out.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
  double ratio = 0;
  EXPECT_EQ(std::sscanf(last.c_str(), "ratio %lf", &ratio), 1) << run.out;
  EXPECT_GT(ratio, 0) << run.out;
}

}  // namespace
}  // namespace avctest

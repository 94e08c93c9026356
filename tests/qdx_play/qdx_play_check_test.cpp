// qdx-play --check end to end: the machine options, the verdict on the last line and the
// exit code, run as a host developer runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An exit code of -1 means that the command could not be started or did not end by exiting
// normally.
struct CheckRun {
  std::vector<std::string> lines;
  int exitCode = -1;
};

// Runs qdx-play from the runtime directory, where the tests run, with its standard output.
CheckRun runCheck(const std::vector<std::string>& options) {
  // Single quotes pass spaces, parentheses and backslashes through the shell unchanged. An option
  // must therefore not contain a single quote itself.
  std::string command = "./qdx-play --check";
  for (const std::string& option : options) command += " '" + option + "'";
  // Error messages are dropped, so `lines` holds standard output alone; BadOptionsAreErrors relies
  // on this when it expects no lines.
  command += " 2>/dev/null";
  CheckRun run;
  FILE* output = popen(command.c_str(), "r");
  if (!output) return run;
  char line[4096];
  // A line longer than 4095 characters would arrive as several entries.
  while (fgets(line, sizeof line, output)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    run.lines.push_back(text);
  }
  // pclose waits for the command and returns a wait status, not the exit code: exit code 2 has to
  // be unpacked with WEXITSTATUS.
  const int status = pclose(output);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The exit code goes with the verdict: 0 for admitted, 2 for refused, whether or not the refusal
// carries a code.
struct CheckCase {
  std::vector<std::string> options;
  const char* verdict;
  int exitCode;
};

class QdxPlayCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(QdxPlayCheckTest, PrintsTheVerdictLastAndExitsByIt) {
  const CheckRun run = runCheck(GetParam().options);
  // Must stop the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), GetParam().verdict);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Machines, QdxPlayCheckTest,
    ::testing::Values(
        CheckCase{{}, "admitted", 0}, CheckCase{{"--d3d9"}, "admitted", 0},
        CheckCase{{"--no-device"}, "admitted", 0},
        CheckCase{{"--vendor-id", "4098", "--device-id", "0x67df"}, "admitted", 0},
        CheckCase{{"--adapter-name", "AMD Radeon(TM) Vega 8 Graphics"}, "refused 0x11000042", 2},
        CheckCase{{"--d3d9", "--second-name", "AMD Radeon HD 7800"}, "refused 0x11000042", 2},
        CheckCase{{"--vendor-id", "0x10DE"}, "refused 0x11000042", 2},
        CheckCase{{"--driver-version", "31.0.12029.10015"}, "refused (no code)", 2},
        CheckCase{{"--device-id", "0x73BF", "--adapter-name", "AMD Radeon RX 6600 XT", "--driver-version",
                   "27.20.22016.2"},
                  "refused (no code)", 2},
        CheckCase{{"--no-device", "--display", "\\\\.\\DISPLAY1,AMD Radeon RX 580 Series,5", "--display",
                   "\\\\.\\DISPLAY2,NVIDIA GeForce GTX 1060, 6GB,1"},
                  "refused 0x11000042", 2},
        CheckCase{{"--no-device", "--display", "\\\\.\\DISPLAY2,Intel(R) UHD Graphics 630,0"}, "admitted", 0}));
// clang-format on

// With --log the plug-in's own lines come before the verdict.
TEST(QdxPlayCheck, LogShowsThePluginLinesFirst) {
  const CheckRun run = runCheck({"--log", "--driver-version", "26.20.13001.9005"});
  // ElementsAre compares the whole output, so an extra, absent or reordered line fails, and the
  // verdict has to be the last one.
  EXPECT_THAT(
      run.lines,
      ::testing::ElementsAre(
          "CAMFDecoder[312] deviceId[PCI\\VEN_1002&DEV_67DF&SUBSYS_00000000&REV_00\\4&1A2B3C4D&0&0008]",
          "getAMDDriverVersion ok",
          "This Driver Name AMD Radeon RX 580 Series and Version 26.20.13001.9005 can not gpu decoding",
          "refused (no code)"));
}

TEST(QdxPlayCheck, BadOptionsAreErrors) {
  // The first element spells out its type because the loop deduces the list's type from it; the
  // bare braces after it could not supply one. Among the values, 0x1FFFFFFFF needs 33 bits, and
  // "NAME,5" has one comma where the accepted displays have at least two.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--device-id", "0x1FFFFFFFF"},
                                                  {"--vendor-id"},
                                                  {"--display", "NAME,5"},
                                                  {"--adapter-name", std::string(512, 'a')},
                                                  {"--frobnicate"}}) {
    const CheckRun run = runCheck(options);
    // Exit code 1 keeps a usage error apart from a refusal, which exits with 2.
    EXPECT_EQ(run.exitCode, 1) << options.front();
    EXPECT_TRUE(run.lines.empty()) << options.front();
  }
}

}  // namespace

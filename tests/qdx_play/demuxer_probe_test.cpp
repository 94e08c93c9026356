// Opening files: probing that stops at its time limit on a source that never gives enough to
// analyse, and the message for a file that is no video.
#include "demuxer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace qdxplay {
namespace {

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/qdx_play_probe_" + std::to_string(::getpid()) + "_" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A raw H.264 stream whose first pictures are whole, followed by bytes without a start code
// that come at 100 kB/s through a pipe: the analysis wants more than ever comes in time, and
// FFmpeg's default bounds alone would keep it reading for about a minute.
TEST(DemuxerProbe, StopsAtItsTimeLimitAndKeepsWhatItFound) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  const std::string head = TempPath("head.264");
  ASSERT_EQ(
      std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=64x64:rate=25 -frames:v 10 -c:v libx264 "
                   "-preset ultrafast -threads 1 " +
                   head)
                      .c_str()),
      0);
  const std::string headBytes = ReadFile(head);
  std::remove(head.c_str());
  ASSERT_FALSE(headBytes.empty());
  const std::string pipePath = TempPath("slow.264");
  ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
  ::signal(SIGPIPE, SIG_IGN);  // the writer learns that the reader is gone from EPIPE

  std::thread writer([&] {
    const int fd = ::open(pipePath.c_str(), O_WRONLY);
    if (fd < 0) return;
    bool open = ::write(fd, headBytes.data(), headBytes.size()) == ssize_t(headBytes.size());
    const std::string filler(1000, '\x55');
    for (int step = 0; open && step < 12000; ++step) {  // 2 minutes at most
      open = ::write(fd, filler.data(), filler.size()) > 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
  });

  ProbeLimits limits;
  limits.wallMilliseconds = 1000;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Demuxer> demuxer = Demuxer::Open(pipePath, &error, limits);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(demuxer) << error;
  EXPECT_LT(seconds, 5.0);
  EXPECT_TRUE(demuxer->probingCut());
  EXPECT_EQ(demuxer->info().codec, VideoCodec::H264);
  EXPECT_EQ(demuxer->info().width, 64);
  DemuxedPacket packet;
  EXPECT_TRUE(demuxer->Next(&packet));
  demuxer.reset();  // closes the pipe: the writer stops
  writer.join();
  std::remove(pipePath.c_str());
}

TEST(DemuxerProbe, SaysWhyAFileCannotBeRead) {
  const std::string path = TempPath("not_video.bin");
  std::ofstream(path, std::ios::binary) << std::string(4096, '\x13');
  std::string error;
  EXPECT_FALSE(Demuxer::Open(path, &error));
  EXPECT_EQ(error.rfind("cannot read " + path + ": ", 0), 0u) << error;
  EXPECT_NE(error.find("not a file of a video format"), std::string::npos) << error;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace qdxplay

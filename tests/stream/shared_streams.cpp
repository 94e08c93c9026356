/*
 * Locates the H.264 sample files for the tests and reads files into memory. SharedH264Folder takes
 * the location from an environment variable, or else from a path fixed at build time, and
 * SharedH264StreamNames lists the streams there. An absent folder gives empty results.
 */
#include "shared_streams.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace avctest {

std::string SharedH264Folder() {
  const char* fromEnvironment = std::getenv("QDX_SHARED_STREAMS");
  const std::filesystem::path folder =
      std::filesystem::path(fromEnvironment ? fromEnvironment : QDX_DEFAULT_SHARED_STREAMS) / "h264";
  // With an error code passed in, a failed lookup returns false instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

std::vector<std::string> SharedH264StreamNames() {
  std::vector<std::string> names;
  const std::string folder = SharedH264Folder();
  if (folder.empty()) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".264" || extension == ".h264" || extension == ".jsv")) {
      names.push_back(entry.path().filename().string());
    }
  }
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace avctest

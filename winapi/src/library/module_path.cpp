#include "module_path.h"

#include <unistd.h>

#include <climits>

#include "../text/utf.h"
#include "winapi/library.h"
#include "winapi/text.h"

namespace winapi_library {
namespace {

constexpr DWORD kSearchBits = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                              LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                              LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// The application directory: where the running executable lives.
std::string ApplicationDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string exe(path, static_cast<size_t>(length));
  return exe.substr(0, exe.find_last_of('/'));
}

bool SearchesApplicationDirectory(DWORD flags) {
  return (flags & kSearchBits) == 0 ||
         (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) != 0;
}

// "System32" stands for the places where dlopen looks for a bare name by itself.
bool SearchesSystemDirectories(DWORD flags) {
  return (flags & kSearchBits) == 0 ||
         (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) != 0;
}

}  // namespace

std::vector<std::string> CandidatePaths(const WCHAR* fileName, DWORD flags) {
  std::string name = winapi_text::Utf16ToUtf8(fileName, wcslen(fileName));
  for (char& c : name)
    if (c == '\\') c = '/';
  const size_t lastSeparator = name.find_last_of('/');
  const std::string leaf = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
  // Windows adds ".dll" to a name without an extension; a trailing dot means "no extension".
  if (leaf.find('.') == std::string::npos)
    name += ".dll";
  else if (!leaf.empty() && leaf.back() == '.')
    name.pop_back();

  if (lastSeparator != std::string::npos) return {name};
  std::vector<std::string> paths;
  if (SearchesApplicationDirectory(flags)) {
    const std::string directory = ApplicationDirectory();
    if (!directory.empty()) paths.push_back(directory + "/" + name);
  }
  if (SearchesSystemDirectories(flags)) paths.push_back(name);
  return paths;
}

}  // namespace winapi_library

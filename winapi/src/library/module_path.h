// How a Win32 module name becomes the files that dlopen is asked for.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

namespace winapi_library {

// The UTF-8 paths to try, in order. A name with a directory is tried as it is (with '/'
// for '\\'); a bare name in the directories that `flags` ask for; a trailing ".dll" is
// added to a name without an extension. Empty when `flags` allow no place at all.
std::vector<std::string> CandidatePaths(const WCHAR* fileName, DWORD flags);

}  // namespace winapi_library

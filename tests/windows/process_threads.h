// The threads of this process, as Windows lists them (Toolhelp snapshot).
#pragma once

#include <windows.h>

#include <set>

namespace qdx::wintest {

std::set<DWORD> ThreadsOfThisProcess();

}  // namespace qdx::wintest

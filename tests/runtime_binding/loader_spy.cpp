/*
 * Stands in front of the real loader calls, notes each one in Seen() and applies the failures set
 * in Next(). GetProcAddress also swaps the runtime's AMFInit for WatchedInit, which notes the
 * requested version and calls on. Both records last for the whole process, so tests must call
 * Reset() in between.
 */
#include "loader_spy.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/amf/interfaces.h"

namespace loader_spy {

Record& Seen() {
  static Record record;
  return record;
}

Script& Next() {
  static Script script;
  return script;
}

void Reset() {
  Seen() = Record();
  Next() = Script();
}

}  // namespace loader_spy

namespace {

template <class Function>
Function Real(const char* name) {
  // RTLD_NEXT searches the libraries after this program; an ordinary lookup could find the
  // functions defined below, which would then call themselves.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

amf::AMFInit_Fn g_realInit = nullptr;

// Sits between the binding and the runtime's AMFInit to see the version asked for.
amf::AMF_RESULT WatchedInit(amf::amf_uint64 version, amf::AMFFactory** factory) {
  ++loader_spy::Seen().initCalls;
  loader_spy::Seen().initVersion = version;
  return g_realInit(version, factory);
}

}  // namespace

extern "C" {

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
  static auto real = Real<HMODULE (*)(LPCWSTR, HANDLE, DWORD)>("LoadLibraryExW");
  loader_spy::Record& seen = loader_spy::Seen();
  ++seen.loadCalls;
  seen.lastName = fileName ? fileName : u"";
  seen.lastFlags = flags;
  seen.lastModule = loader_spy::Next().refuseLoad ? nullptr : real(fileName, reserved, flags);
  return seen.lastModule;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  static auto real = Real<FARPROC (*)(HMODULE, LPCSTR)>("GetProcAddress");
  if (loader_spy::Next().missingExport == procName) return nullptr;
  FARPROC found = real(module, procName);
  if (found && std::strcmp(procName, AMF_INIT_FUNCTION_NAME) == 0) {
    // Stored before WatchedInit is handed out, because WatchedInit calls through this pointer.
    g_realInit = reinterpret_cast<amf::AMFInit_Fn>(found);
    return reinterpret_cast<FARPROC>(&WatchedInit);
  }
  return found;
}

BOOL FreeLibrary(HMODULE module) {
  static auto real = Real<BOOL (*)(HMODULE)>("FreeLibrary");
  loader_spy::Seen().freed.push_back(module);
  return real(module);
}

}  // extern "C"

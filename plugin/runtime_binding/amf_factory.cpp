#include "runtime_binding/amf_factory.h"

namespace {

// Search the application's directory, the directories added for it and System32, never
// the current directory: LOAD_LIBRARY_SEARCH_DEFAULT_DIRS (0x1E00 in all).
constexpr DWORD kRuntimeSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                                      LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
static_assert(kRuntimeSearchFlags == 0x1E00, "the runtime is looked for where the system's loader would");

template <class Function>
Function LookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

AMFFactoryHelper::~AMFFactoryHelper() { Terminate(); }

amf::AMF_RESULT AMFFactoryHelper::Init() {
  if (m_dll) {
    ++m_refCount;
    return amf::AMF_OK;
  }
  HMODULE module = LoadLibraryExW(AMF_DLL_NAME, nullptr, kRuntimeSearchFlags);
  if (!module) return amf::AMF_FAIL;

  // Until every step has succeeded nothing is bound, and a failure gives the library back,
  // so that the next Init starts from the beginning instead of finding half a binding.
  auto fail = [module](amf::AMF_RESULT result) {
    FreeLibrary(module);
    return result;
  };
  auto init = LookUp<amf::AMFInit_Fn>(module, AMF_INIT_FUNCTION_NAME);
  if (!init) return fail(amf::AMF_FAIL);
  amf::AMFFactory* factory = nullptr;
  amf::AMF_RESULT result = init(amf::AMF_FULL_VERSION, &factory);
  if (result != amf::AMF_OK) return fail(result);
  if (!factory) return fail(amf::AMF_FAIL);

  auto queryVersion = LookUp<amf::AMFQueryVersion_Fn>(module, AMF_QUERY_VERSION_FUNCTION_NAME);
  if (!queryVersion) return fail(amf::AMF_FAIL);
  amf::amf_uint64 version = 0;
  result = queryVersion(&version);
  if (result != amf::AMF_OK) return fail(result);

  factory->GetTrace(&m_trace);
  factory->GetDebug(&m_debug);
  m_dll = module;
  m_factory = factory;
  m_refCount = 1;
  return amf::AMF_OK;
}

void AMFFactoryHelper::Terminate() {
  if (m_refCount == 0 || --m_refCount > 0) return;
  m_trace = nullptr;
  m_debug = nullptr;
  m_factory = nullptr;
  FreeLibrary(m_dll);
  m_dll = nullptr;
}

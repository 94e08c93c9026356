// The process-wide binding to the AMF runtime (amfrt64.dll).
//
// Threading: Init runs under the creation lock of the plug-in; GetFactory may be
// called from any thread once Init has succeeded.
#pragma once

#include "platform/amf/interfaces.h"

class AMFFactoryHelper {
 public:
  AMFFactoryHelper() = default;
  // Drops the binding's reference and frees the runtime when it was the last.
  ~AMFFactoryHelper();
  AMFFactoryHelper(const AMFFactoryHelper&) = delete;
  AMFFactoryHelper& operator=(const AMFFactoryHelper&) = delete;

  // Loads and initialises the runtime on the first call; each successful call adds one
  // reference to the binding.
  amf::AMF_RESULT Init();
  // Drops one reference; at zero the runtime is freed.
  void Terminate();
  amf::AMFFactory* GetFactory() const { return m_factory; }
  long RefCount() const { return m_refCount; }

 private:
  HMODULE m_dll = nullptr;
  amf::AMFFactory* m_factory = nullptr;
  amf::AMFTrace* m_trace = nullptr;
  amf::AMFDebug* m_debug = nullptr;
  long m_refCount = 0;
};

extern AMFFactoryHelper g_AMFFactory;

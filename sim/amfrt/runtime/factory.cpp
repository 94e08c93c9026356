/*
 * Hands out the runtime's objects through one shared factory. Each method here first lets OnCall
 * answer with a scripted fault, then refuses a null out-pointer, and only then fills it. A context
 * is new on each call and carries one reference for the receiver, while trace and debug objects
 * are members of the factory.
 */
#include "runtime/factory.h"

#include "component/component_registry.h"
#include "control/call_ledger.h"
#include "runtime/context.h"
#include "runtime/unused_methods.h"

namespace amfrt {
namespace {

class Factory final : public UnusedFactoryMethods<amf::AMFFactory> {
 public:
  amf::AMF_RESULT CreateContext(amf::AMFContext** ppContext) override {
    if (auto fault = OnCall(CallSite::FactoryCreateContext)) return ScriptedResult(*fault, ppContext);
    if (!ppContext) return amf::AMF_INVALID_POINTER;
    *ppContext = HandOut(new Context());
    return amf::AMF_OK;
  }

  amf::AMF_RESULT CreateComponent(amf::AMFContext* pContext, const WCHAR* id,
                                  amf::AMFComponent** ppComponent) override {
    if (auto fault = OnCall(CallSite::FactoryCreateComponent)) return ScriptedResult(*fault, ppComponent);
    if (!ppComponent) return amf::AMF_INVALID_POINTER;
    *ppComponent = nullptr;
    if (!id) return amf::AMF_INVALID_POINTER;
    // A context that this conversion does not accept counts as a bad argument, so
    // CreateDecoderComponent only ever gets a runtime Context.
    qdx::AMFPtr<Context> context = AsRuntimeContext(pContext);
    if (!context) return amf::AMF_INVALID_ARG;
    return CreateDecoderComponent(context, id, ppComponent);
  }

  // Lends the member without adding a reference; the pointer is good as long as the factory is.
  amf::AMF_RESULT GetTrace(amf::AMFTrace** ppTrace) override {
    if (auto fault = OnCall(CallSite::FactoryGetTrace)) return ScriptedResult(*fault, ppTrace);
    if (!ppTrace) return amf::AMF_INVALID_POINTER;
    *ppTrace = &trace_;
    return amf::AMF_OK;
  }

  amf::AMF_RESULT GetDebug(amf::AMFDebug** ppDebug) override {
    if (auto fault = OnCall(CallSite::FactoryGetDebug)) return ScriptedResult(*fault, ppDebug);
    if (!ppDebug) return amf::AMF_INVALID_POINTER;
    *ppDebug = &debug_;
    return amf::AMF_OK;
  }

 private:
  // The plug-in fetches these when it binds and calls nothing on them.
  SilentTrace trace_;
  SwitchedOffDebug debug_;
};

}  // namespace

amf::AMFFactory& TheFactory() {
  // Built on the first call; the language runs this initialisation once even when several threads
  // arrive together.
  static Factory factory;
  return factory;
}

}  // namespace amfrt

/*
 * Turns the calls on an AMF component into calls on one decoding session, which Init creates and
 * Terminate ends. Properties are checked and stored separately; Init combines the extra data with
 * the current settings, opens a backend and hands it to the new session. Drain, Flush, SubmitInput
 * and QueryOutput hold mutex_, answer AMF_NOT_INITIALIZED when there is no session, and otherwise
 * pass the work on. Apart from QueryInterface, the AMF methods report to the call ledger first,
 * and a scripted fault ends the call before it reaches the session.
 */
#include "component/decoder_component.h"

#include <string>

#include "control/call_ledger.h"
#include "control/settings.h"
#include "runtime/buffer.h"
#include "runtime/caps.h"

namespace amfrt {
namespace {

constexpr amf::amf_int32 kMaxPictureSide = 16384;

// Compares characters, not pointers. The name must not be null, so SetProperty tests for that
// first.
bool IsNamed(const WCHAR* name, const WCHAR* wanted) { return std::basic_string<WCHAR>(name) == wanted; }

// The runtime's own buffer behind an interface, without touching the call ledger.
Buffer* AsRuntimeBuffer(amf::AMFInterface* object) { return dynamic_cast<Buffer*>(object); }

}  // namespace

DecoderComponent::DecoderComponent(qdx::AMFPtr<Context> context, CodecKind codec)
    : WithProperties(ObjectKind::Component), context_(std::move(context)), codec_(codec) {}

amf::AMF_RESULT DecoderComponent::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId, {amf::AMFInterface::IID(), amf::AMFPropertyStorage::IID(),
                             amf::AMFPropertyStorageEx::IID(), amf::AMFComponent::IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFComponent*>(HandOut(this));
  return amf::AMF_OK;
}

amf::AMF_RESULT DecoderComponent::SetProperty(const WCHAR* name, amf::AMFVariantStruct value) {
  if (auto fault = OnCall(CallSite::ComponentSetProperty)) return fault->result;
  if (!name) return amf::AMF_INVALID_POINTER;
  // Two properties are checked here; other names go straight to the store. The type is tested
  // before the value because a variant keeps its values in a union: an int64 of 2 passes, an int64
  // of 3 or a double of 1.0 is refused.
  if (IsNamed(name, AMF_TIMESTAMP_MODE) &&
      (value.type != amf::AMF_VARIANT_INT64 || value.int64Value < amf::AMF_TS_PRESENTATION ||
       value.int64Value > amf::AMF_TS_DECODE)) {
    return amf::AMF_INVALID_ARG;
  }
  if (IsNamed(name, AMF_VIDEO_DECODER_EXTRADATA) &&
      (value.type != amf::AMF_VARIANT_INTERFACE || !AsRuntimeBuffer(value.pInterface))) {
    return amf::AMF_INVALID_ARG;
  }
  return properties_.Set(name, value);
}

amf::AMF_RESULT DecoderComponent::GetProperty(const WCHAR* name, amf::AMFVariantStruct* pValue) const {
  if (auto fault = OnCall(CallSite::ComponentGetProperty)) return fault->result;
  return properties_.Get(name, pValue);
}

amf::AMF_RESULT DecoderComponent::Init(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
                                       amf::amf_int32 height) {
  if (auto fault = OnCall(CallSite::ComponentInit)) return fault->result;
  if (!IsSurfaceFormat(format)) return amf::AMF_NOT_SUPPORTED;
  // Both limits are inclusive: 16384x1 passes, 16385x1 and 0x1080 do not.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return amf::AMF_INVALID_ARG;
  if (context_->DeviceMemoryType() == amf::AMF_MEMORY_UNKNOWN) return amf::AMF_NOT_INITIALIZED;
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested under the lock, so of two Init calls at once only one creates a session. If the backend
  // then fails, session_ stays empty and Init can be called again.
  if (session_) return amf::AMF_ALREADY_INITIALIZED;
  // One snapshot supplies both the backend's configuration and the session's limits, so a change
  // made meanwhile cannot reach just one of them.
  RuntimeSettings settings = CurrentSettings();
  BackendConfig config{codec_, format, width, height, ExtraDataBytes(), settings.decoderThreads};
  std::unique_ptr<DecoderBackend> backend;
  amf::AMF_RESULT result = CreateBackend(settings.backend, config, &backend);
  if (result != amf::AMF_OK) return result;
  DecodeSession::Limits limits{settings.inputQueueSize, settings.outputPoolSize, settings.decodeTimeUs,
                               settings.picturesInFlight, settings.decodingCpu};
  session_ = std::make_unique<DecodeSession>(context_, std::move(backend), format, width, height, limits);
  return amf::AMF_OK;
}

// Succeeds without a session too. Once the swap is done, Init can start a new session even while
// the old one is still ending.
amf::AMF_RESULT DecoderComponent::Terminate() {
  if (auto fault = OnCall(CallSite::ComponentTerminate)) return fault->result;
  std::unique_ptr<DecodeSession> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended.swap(session_);
  }
  // The session joins its thread here, without the lock, so other calls are not held up.
  return amf::AMF_OK;
}

amf::AMF_RESULT DecoderComponent::Drain() {
  if (auto fault = OnCall(CallSite::ComponentDrain)) return fault->result;
  // Held through the session call, so that Terminate cannot take the session away while it is in
  // use.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_) return amf::AMF_NOT_INITIALIZED;
  session_->Drain();
  return amf::AMF_OK;
}

amf::AMF_RESULT DecoderComponent::Flush() {
  if (auto fault = OnCall(CallSite::ComponentFlush)) return fault->result;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_) return amf::AMF_NOT_INITIALIZED;
  session_->Flush();
  return amf::AMF_OK;
}

amf::AMF_RESULT DecoderComponent::SubmitInput(amf::AMFData* pData) {
  if (auto fault = OnCall(CallSite::ComponentSubmitInput)) return fault->result;
  // Arguments are judged before the session: null gives AMF_INVALID_POINTER and a foreign object
  // AMF_INVALID_ARG even when Init has not run.
  if (!pData) return amf::AMF_INVALID_POINTER;
  Buffer* buffer = AsRuntimeBuffer(pData);
  if (!buffer) return amf::AMF_INVALID_ARG;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_) return amf::AMF_NOT_INITIALIZED;
  return session_->Submit(buffer->Data(), buffer->GetSize(), buffer->GetPts());
}

amf::AMF_RESULT DecoderComponent::QueryOutput(amf::AMFData** ppData) {
  // This can precede the null test because ScriptedResult accepts a null ppData itself.
  if (auto fault = OnCall(CallSite::ComponentQueryOutput)) return ScriptedResult(*fault, ppData);
  if (!ppData) return amf::AMF_INVALID_POINTER;
  *ppData = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_) return amf::AMF_NOT_INITIALIZED;
  return session_->Query(ppData);
}

amf::AMFContext* DecoderComponent::GetContext() {
  // There is no result code to return, so a scripted fault shows as null whatever result it holds.
  if (OnCall(CallSite::ComponentGetContext)) return nullptr;
  return context_.Get();
}

amf::AMF_RESULT DecoderComponent::GetCaps(amf::AMFCaps** ppCaps) {
  if (auto fault = OnCall(CallSite::ComponentGetCaps)) return ScriptedResult(*fault, ppCaps);
  // Needs no session: each successful call makes a new object from the acceleration type set at
  // that moment.
  if (!ppCaps) return amf::AMF_INVALID_POINTER;
  *ppCaps = HandOut(new Caps(CurrentSettings().accelerationType));
  return amf::AMF_OK;
}

std::vector<uint8_t> DecoderComponent::ExtraDataBytes() const {
  // Holds the buffer while its bytes are copied, since SetProperty on another thread may replace
  // the property. Without the property the cast yields null and the result is empty.
  qdx::AMFPtr<amf::AMFInterface> held = properties_.GetInterface(AMF_VIDEO_DECODER_EXTRADATA);
  Buffer* buffer = AsRuntimeBuffer(held.Get());
  if (!buffer) return {};
  return std::vector<uint8_t>(buffer->Data(), buffer->Data() + buffer->GetSize());
}

}  // namespace amfrt

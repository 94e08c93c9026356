// AMFComponent: a hardware-like video decoder for one stream type. Properties
// "TimestampMode" (int64, 0 to 2) and "ExtraData" (an AMFBuffer of the runtime, of which
// the component keeps a reference) are read by Init, which starts a decoding session
// (decode_session.h) with the settings of the control at that moment; Terminate ends it and
// the component may be initialised again.
//
// Threading: every method is safe from any thread; calls on the session are serialised.
#pragma once

#include <memory>
#include <mutex>

#include "component/codec_kind.h"
#include "component/decode_session.h"
#include "runtime/context.h"
#include "runtime/property_store.h"
#include "runtime/ref_counted.h"
#include "runtime/unused_methods.h"

namespace amfrt {

class DecoderComponent final : public WithProperties<RefCounted<UnusedComponentMethods<amf::AMFComponent>>> {
 public:
  DecoderComponent(qdx::AMFPtr<Context> context, CodecKind codec);

  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  // AMF_INVALID_ARG for a "TimestampMode" that is not an int64 from 0 to 2, or an
  // "ExtraData" that is not a buffer of this runtime.
  amf::AMF_RESULT SetProperty(const WCHAR* name, amf::AMFVariantStruct value) override;
  amf::AMF_RESULT GetProperty(const WCHAR* name, amf::AMFVariantStruct* pValue) const override;

  // AMF_NOT_SUPPORTED for a format other than NV12 / P010 or a backend that this build
  // lacks, AMF_INVALID_ARG for a size outside 1..16384, AMF_NOT_INITIALIZED while the
  // context has no device, AMF_ALREADY_INITIALIZED, AMF_FAIL when the decoder does not open.
  amf::AMF_RESULT Init(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width, amf::amf_int32 height) override;
  amf::AMF_RESULT Terminate() override;
  amf::AMF_RESULT Drain() override;
  amf::AMF_RESULT Flush() override;
  // Input must be an AMFBuffer of this runtime (AMF_INVALID_ARG otherwise).
  amf::AMF_RESULT SubmitInput(amf::AMFData* pData) override;
  amf::AMF_RESULT QueryOutput(amf::AMFData** ppData) override;
  // Borrowed: no reference is added.
  amf::AMFContext* GetContext() override;
  amf::AMF_RESULT GetCaps(amf::AMFCaps** ppCaps) override;

 private:
  std::vector<uint8_t> ExtraDataBytes() const;

  const qdx::AMFPtr<Context> context_;
  const CodecKind codec_;
  mutable std::mutex mutex_;
  std::unique_ptr<DecodeSession> session_;
};

}  // namespace amfrt

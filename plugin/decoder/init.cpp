// Initialisation: admission of the stream on this machine, then the AMF context,
// the decoder component, the input data stream, the component's properties and the
// worker thread.
#include <cstring>

#include "decoder/amf_decoder.h"
#include "decoder/component_table.h"
#include "decoder/hevc_depth_probe.h"
#include "decoder/owned_bytes.h"
#include "eligibility/eligibility.h"
#include "platform/host_errors.h"
#include "platform/host_services.h"
#include "runtime_binding/amf_factory.h"
#include "stream/avc_decoder_config.h"

namespace {

// 30 counts as 10-bit in depthCode for H.264 and H.265 and in depthCode2 for AV1, while 10 counts
// for H.265 alone.
constexpr uint32_t kDepthCode10Bit = 30;
constexpr uint32_t kDepthCodeHevc10Bit = 10;

bool IsHevc(uint32_t fourcc) { return fourcc == kFourccH265 || fourcc == kFourccHEVC; }
bool IsAv1(uint32_t fourcc) { return fourcc == kFourccAV1 || fourcc == kFourccAV01; }

// A copy of the set: every present slot in a buffer of its own, 64 bytes larger than its data.
CodecConfigSet* CopyConfigSet(const CodecConfigSet& config) {
  auto* copy = new CodecConfigSet{};
  for (int slot = 0; slot < 8; ++slot) {
    // A negative size cannot be copied; the slot is taken as empty.
    if (config.blobSize[slot] <= 0) continue;
    copy->blob[slot] = CopyToNewBuffer(config.blob[slot], config.blobSize[slot]);
    copy->blobSize[slot] = config.blobSize[slot];
  }
  return copy;
}

}  // namespace

// The extra data is built from the decoder's own copy of the set, not from the host's. The stream
// description must be stored already, since its fourcc decides the form: H.264 gets a
// configuration assembled from the set, other types a plain copy of slot 0.
void CAMFDecoder::CopyConfigSetAndExtraData(const CodecConfigSet& config) {
  m_pConfigSet = CopyConfigSet(config);
  if (m_pStreamDesc->fourcc == kFourccH264) {
    BuildAvcDecoderConfig(m_pConfigSet, &m_pExtraData, &m_extraDataSize);
  } else {
    m_extraDataSize = m_pConfigSet->blobSize[0];
    m_pExtraData = CopyToNewBuffer(m_pConfigSet->blob[0], m_extraDataSize);
  }
}

bool CAMFDecoder::CreateContext() {
  amf::AMFFactory* factory = g_AMFFactory.GetFactory();
  const amf::AMF_RESULT created = factory->CreateContext(m_pContext.ReleaseAndGetAddressOf());
  if (!m_pContext) {
    m_lastError = HostError::kNoContext;
    HostLog(W("CAMFDecoder::Init factory get context err:0x%08x"), created);
    return false;
  }
  amf::AMF_RESULT res;
  // With both devices present, Direct3D 11 wins. The frame kind has to match the device chosen,
  // because GetFrame stamps it on the record that carries the native surface to the host.
  if (m_pD3D11Device) {
    HostLog(W("[CAMFDecoder]AMF init DX11 Device"));
    res = m_pContext->InitDX11(m_pD3D11Device, amf::AMF_DX11_0);
    m_memoryType = amf::AMF_MEMORY_DX11;
    m_frameKind = kFrameKindD3D11Texture;
  } else {
    HostLog(W("[CAMFDecoder]AMF init DX9 Device"));
    res = m_pContext->InitDX9(m_pD3D9Device);
    m_memoryType = amf::AMF_MEMORY_DX9;
    m_frameKind = kFrameKindD3D9Surface;
  }
  if (res != amf::AMF_OK) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init Context err:0x%08x"), res);
    return false;
  }
  return true;
}

bool CAMFDecoder::CreateComponent(bool is10bit) {
  const DecoderComponentChoice* choice = FindDecoderComponent(m_pStreamDesc->fourcc, is10bit);
  amf::AMF_RESULT res = amf::AMF_OK;
  // A type and depth without a table row, such as H.264 with is10bit true, creates nothing here;
  // res then still holds AMF_OK, and that is the code the failure below logs.
  if (choice) {
    res = g_AMFFactory.GetFactory()->CreateComponent(m_pContext.Get(), choice->componentId,
                                                     m_pDecoder.ReleaseAndGetAddressOf());
    if (choice->logLine) HostLog(choice->logLine);
  }
  if (!m_pDecoder) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init CreateDecoder err:0x%08x"), res);
    return false;
  }
  return true;
}

// Puts a new stream in place of any earlier one; without a configuration it starts empty.
void CAMFDecoder::CreateDataStream(const CodecConfigSet* config) {
  m_datastream = qdx::AMFPtr<amf::AMFDataStreamAMF>(new amf::AMFDataStreamAMF());
  // The configuration is the first thing the stream holds, ahead of any host packet.
  if (config) AppendCopyToStream(m_datastream.Get(), config->blob[0], config->blobSize[0]);
}

// Init calls this between creating the component and initialising it, so that the component has
// its extra data when it starts.
bool CAMFDecoder::SetComponentProperties() {
  amf::AMF_RESULT res = m_pDecoder->SetProperty(AMF_TIMESTAMP_MODE, amf::VariantInt64(amf::AMF_TS_DECODE));
  if (res != amf::AMF_OK) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init Decoder setProperty AMF_TIMESTAMP_MODE err:0x%08x"), res);
    return false;
  }
  // A stream without extra data is no error: the property is simply left unset.
  if (m_extraDataSize == 0) return true;

  qdx::AMFPtr<amf::AMFBuffer> buffer;
  res = m_pContext->AllocBuffer(amf::AMF_MEMORY_HOST, amf::amf_size(m_extraDataSize),
                                buffer.ReleaseAndGetAddressOf());
  if (res != amf::AMF_OK || !buffer) {
    m_lastError = HostError::kNoConfigurationMemory;
    HostLog(W("CAMFDecoder::Init Context AllocBuffer err:0x%08x"), res);
    return false;
  }
  void* bytes = buffer->GetNative();
  if (!bytes) {
    m_lastError = HostError::kNoConfigurationMemory;
    HostLog(W("CAMFDecoder::Init get native data buffer failed."));
    return false;
  }
  std::memcpy(bytes, m_pExtraData, size_t(m_extraDataSize));
  res = m_pDecoder->SetProperty(AMF_VIDEO_DECODER_EXTRADATA, amf::VariantInterface(buffer.Get()));
  if (res != amf::AMF_OK) {
    m_lastError = HostError::kConfigurationRefused;
    HostLog(W("CAMFDecoder::Init Decoder setProperty AMF_VIDEO_DECODER_EXTRADATA err:0x%08x"), res);
    return false;
  }
  return true;
}

bool CAMFDecoder::CheckAcceleration() {
  qdx::AMFPtr<amf::AMFCaps> caps;
  const amf::AMF_RESULT res = m_pDecoder->GetCaps(caps.ReleaseAndGetAddressOf());
  if (!caps) {
    m_lastError = HostError::kConfigurationRefused;
    HostLog(W("[qdxAMF.dll]Cannot get decoder caps err:0x%08x"), res);
    return false;
  }
  const amf::AMF_ACCELERATION_TYPE accel = caps->GetAccelerationType();
  HostLog(W("[qdxAMF.dll]Get decoder caps:%d"), accel);
  // Software decoding is refused just like no support at all; any other reported type passes.
  if (accel == amf::AMF_ACCEL_NOT_SUPPORTED || accel == amf::AMF_ACCEL_SOFTWARE) {
    HostLog(W("[qdxAMF.dll]Not support acceleration type:%d!!!!!!!!!!!!"), accel);
    return false;
  }
  return true;
}

// Returns 1 only after starting the worker, and 0 from every earlier exit. The steps build on one
// another: devices, stored description and configuration, bit depth, context, component,
// properties, and last the component's own Init.
int CAMFDecoder::Init(const StreamDescription* desc, const CodecConfigSet* config) {
  HostLog(W("CAMFDecoder Init Begin \n"));
  if (desc->pixelFormat != 0) return 0;
  m_bReady = 0;
  m_bClosing = false;

  HostGetD3D9Device(&m_pD3D9Device);
  HostGetD3D11Device(&m_pD3D11Device);
  // The check writes to a local, so one that passes cannot alter m_lastError. The local starts at
  // the current value, which therefore survives a refusal that writes no code.
  uint32_t eligibilityError = m_lastError;
  if (!CheckAdapterEligibility(m_pD3D9Device, m_pD3D11Device, &eligibilityError)) {
    m_lastError = eligibilityError;
    return 0;
  }

  m_pParser.reset();
  // CreateContext and CreateComponent call through the factory pointer without testing it, so this
  // check has to come before them.
  if (!m_bFactoryReady) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init g_AMFFactory.Init err"));
    return 0;
  }
  // Kept from the first call, as the configuration set is; a later Init reuses both. It must be
  // stored before CopyConfigSetAndExtraData, which reads it.
  if (!m_pStreamDesc) m_pStreamDesc = new StreamDescription(*desc);
  if (desc->fourcc == kFourccH264 && desc->depthCode == kDepthCode10Bit) {
    m_lastError = HostError::kTenBitUnsupported;
    HostLog(W("CAMFDecoder::Init Source Is H264 and 10bit, can not GPU Decode"));
    return 0;
  }
  if (!m_pConfigSet && config) CopyConfigSetAndExtraData(*config);

  bool is10bit = false;
  if (IsHevc(desc->fourcc)) {
    // A depth code that already says 10-bit skips the probe, which has to load the host's codec
    // library and open a decoder with it.
    if (desc->depthCode == kDepthCode10Bit || desc->depthCode == kDepthCodeHevc10Bit) {
      HostLog(W("CAMFDecoder::Init Source Is H265 and 10bit, and pix_format is %d"), desc->pixelFormat);
      is10bit = true;
    } else if (m_pExtraData && ProbeHevcHighBitDepth(m_pExtraData, m_extraDataSize)) {
      is10bit = true;
      HostLog(W("CAMFDecoder::Init Check is 10bit"));
      if (!m_pD3D11Device) {
        m_lastError = HostError::kTenBitUnsupported;
        HostLog(W("CAMFDecoder::Init 10bit cannot use dx9"));
        return 0;
      }
    }
  }

  // A context from an earlier Init is reused with its memory type and frame kind, while the
  // component is created each time.
  if (!m_pContext && !CreateContext()) return 0;
  if (!CreateComponent(is10bit)) return 0;
  CreateDataStream(config);
  if (!SetComponentProperties()) return 0;

  HostLog(W("CAMFDecoder::Init m_pDecoder->Init"));
  m_surfaceFormat = amf::AMF_SURFACE_NV12;
  if (is10bit) {
    HostLog(W("CAMFDecoder::Init 10bit decoder"));
    m_surfaceFormat = amf::AMF_SURFACE_P010;
  }
  // is10bit stays false for AV1, because its rows in the component table all have false there and
  // a true value would find no component. The depth shows in the surface format alone.
  if (desc->depthCode2 == kDepthCode10Bit && IsAv1(desc->fourcc)) {
    HostLog(W("CAMFDecoder::Init av1 10bit decoder"));
    m_surfaceFormat = amf::AMF_SURFACE_P010;
  }
  if (!CheckAcceleration()) return 0;

  const amf::AMF_RESULT res = m_pDecoder->Init(amf::AMF_SURFACE_FORMAT(m_surfaceFormat),
                                               amf::amf_int32(desc->width), amf::amf_int32(desc->height));
  if (res != amf::AMF_OK) {
    m_lastError = HostError::kDecoderInitFailed;
    HostLog(W("CAMFDecoder::Init Decoder Init with w=%d h=%d err:0x%08x"), desc->width, desc->height, res);
    // A component that failed to initialise is shut down and dropped, so that m_pDecoder does not
    // keep it.
    m_pDecoder->Terminate();
    m_pDecoder.Reset();
    return 0;
  }

  HostLog(W("CAMFDecoder::Init OK"));
  m_bReady = 1;
  // The worker starts last, when the component, the input stream and the surface format are in
  // place.
  Start();
  return 1;
}

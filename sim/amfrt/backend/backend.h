// The decoding engine behind a decoder component. The component's decoding thread is its
// only user: one call at a time, never from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "amfrt_control.h"
#include "backend/picture.h"
#include "component/codec_kind.h"
#include "platform/amf/types.h"

namespace amfrt {

struct BackendConfig {
  CodecKind codec;
  amf::AMF_SURFACE_FORMAT format;  // the component's output format
  int width;                       // as given to the component's Init
  int height;
  std::vector<uint8_t> extraData;  // the "ExtraData" property's bytes, possibly none
  int threads;                     // libavcodec frame threads
};

class DecoderBackend {
 public:
  virtual ~DecoderBackend() = default;
  // One input buffer: one access unit or packet. False when the decoder refused it as
  // undecodable; the buffer is then dropped and decoding goes on.
  virtual bool Send(const uint8_t* data, size_t size, amf::amf_pts pts) = 0;
  // No more input: what the decoder still holds comes out through Receive.
  virtual void SendEnd() = 0;
  // The next picture in display order, when one is ready.
  virtual bool Receive(DecodedPicture* picture) = 0;
  // Forgets all input and every picture not yet received; new input is taken afterwards,
  // also after SendEnd.
  virtual void Flush() = 0;
};

// AMF_NOT_SUPPORTED when this build lacks the backend, AMF_FAIL when the decoder does not
// open with this configuration.
amf::AMF_RESULT CreateBackend(AmfrtBackend kind, const BackendConfig& config,
                              std::unique_ptr<DecoderBackend>* backend);

}  // namespace amfrt

// The runtime's decoder component fed and drained directly, without the plug-in: what the
// stand-in makes on its own, the rate that the plug-in's passes are held against when the
// runtime stands for fast hardware. One thread submits every buffer as soon as the component
// takes it, another takes every picture as soon as it is there, each yielding between tries,
// so the component is never kept waiting; its pictures are released at once, not copied.
//
// Threading: a ComponentRunner is used from one thread at a time; Pass starts its taker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host_packets.h"
#include "platform/platform.h"
#include "qdx/ref_ptr.h"
#include "runtime_binding/amf_factory.h"
#include "stream_description.h"

namespace qdxplay {

// What one copy of a picture costs, in microseconds of processor time: through the device,
// and as a plain copy of the picture's bytes on one processor (the reference for what the
// device's shared copies spare).
struct CopyCost {
  double workerUs;
  double engineUs;
  size_t bytes;
  double plainUs;
};

class ComponentRunner {
 public:
  // The buffers that the plug-in would submit for these packets: for H.264 the access units
  // that its parser cuts (the first carrying the parameter sets), else the packets. Null
  // with a message when the runtime or a context on the host's device cannot be had.
  static std::unique_ptr<ComponentRunner> Open(const HostStreamRecords& records,
                                               const std::vector<HostPacket>& packets, IDirect3DDevice9* d3d9,
                                               ID3D11Device* d3d11, std::string* error);
  ~ComponentRunner();

  // One pass: a new component decodes every buffer; false with a message on a failure.
  // `frames` counts the pictures, `seconds` the time from the first submission to AMF_EOF.
  bool Pass(uint64_t* frames, double* seconds, std::string* error);
  // The processor time, in microseconds, of one copy of a picture of the stream's size as
  // the plug-in's worker makes it (its own copy routine, between surfaces of this context,
  // from more of them than the caches hold), over `copies` copies: of the calling thread,
  // and of the device's copy engine that makes the copies the calling thread queues;
  // negative when no surface could be made. Beside them, the calling thread's plain copy of
  // the picture's bytes between as many buffers in memory.
  CopyCost CopyCpuUs(int copies);

 private:
  ComponentRunner() = default;

  AMFFactoryHelper runtime_;
  qdx::AMFPtr<amf::AMFContext> context_;
  amf::AMF_MEMORY_TYPE memoryType_ = amf::AMF_MEMORY_DX11;
  HostStreamRecords records_;
  std::vector<std::vector<uint8_t>> buffers_;
};

}  // namespace qdxplay

/*
 * Drives the AMF decoder component directly to time it without the plug-in, and measures what
 * copying one decoded surface costs. Open loads the runtime, binds a context to the host's device
 * and prepares the input buffers once. Each Pass builds a new component and submits those buffers
 * on the calling thread while a second thread takes the pictures; two atomic flags let either
 * thread stop the other. CopyCpuUs needs the context that Open made, but no earlier Pass.
 */
#include "component_pass.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "access_unit_feed.h"
#include "decoder/component_table.h"
#include "decoder/d3d_copy.h"
#include "thread_cpu.h"
#include "winapi_d3d_control.h"

namespace qdxplay {
namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any pass: a component that stops answering fails the pass instead of hanging it.
constexpr auto kPassLimit = std::chrono::seconds(120);

// A picture that the component has taken back its surface of.
bool TakeOne(amf::AMFComponent* component, amf::AMF_RESULT* result) {
  // The picture is let go when this pointer goes out of scope, so its surface can be used again.
  // *result is set even when no picture came, which lets the caller tell the end of the stream
  // from a picture that is not ready yet.
  qdx::AMFPtr<amf::AMFData> output;
  *result = component->QueryOutput(output.ReleaseAndGetAddressOf());
  return output != nullptr;
}

// Cuts the stream into access units by sending the configuration and then every packet through the
// parser, in stream order.
std::vector<std::vector<uint8_t>> H264Units(amf::AMFContext* context, const HostStreamRecords& records,
                                            const std::vector<HostPacket>& packets) {
  std::vector<std::vector<uint8_t>> units;
  AccessUnitFeed feed(context);
  // Copies each unit's bytes out of the AMF buffer, so that they can be submitted again in every
  // pass.
  auto keep = [&units](amf::AMFBuffer& unit) {
    const auto* bytes = static_cast<const uint8_t*>(unit.GetNative());
    units.emplace_back(bytes, bytes + unit.GetSize());
  };
  // The parameter sets go in first, since the pictures that follow cannot be decoded without them.
  feed.Append(records.configuration.data(), records.configuration.size());
  for (const HostPacket& packet : packets) {
    feed.Append(packet.bytes.data(), packet.bytes.size());
    feed.Drain(keep);
  }
  // The end of an access unit shows only when the next one begins, so the last unit needs this
  // mark to come out.
  feed.AppendEndOfStream();
  feed.Drain(keep);
  return units;
}

}  // namespace

std::unique_ptr<ComponentRunner> ComponentRunner::Open(const HostStreamRecords& records,
                                                       const std::vector<HostPacket>& packets,
                                                       IDirect3DDevice9* d3d9, ID3D11Device* d3d11,
                                                       std::string* error) {
  std::unique_ptr<ComponentRunner> runner(new ComponentRunner());
  if (runner->runtime_.Init() != amf::AMF_OK) {
    *error = "the AMF runtime amfrt64.dll could not be loaded";
    return nullptr;
  }
  amf::AMFContext* context = nullptr;
  if (runner->runtime_.GetFactory()->CreateContext(&context) != amf::AMF_OK || !context) {
    *error = "the AMF runtime made no context";
    return nullptr;
  }
  runner->context_ = qdx::AMFPtr<amf::AMFContext>::Adopt(context);
  // Direct3D 11 wins when both devices are given; CopyCpuUs later allocates its surfaces in this
  // same memory type.
  runner->memoryType_ = d3d11 ? amf::AMF_MEMORY_DX11 : amf::AMF_MEMORY_DX9;
  const amf::AMF_RESULT bound =
      d3d11 ? runner->context_->InitDX11(d3d11, amf::AMF_DX11_0) : runner->context_->InitDX9(d3d9);
  if (bound != amf::AMF_OK) {
    *error = "the AMF context refused the host's device";
    return nullptr;
  }
  runner->records_ = records;
  if (records.description.fourcc == kFourccH264) {
    runner->buffers_ = H264Units(runner->context_.Get(), records, packets);
  } else {
    // Other codecs need no cutting: one packet is one buffer, and the configuration is handed over
    // as extradata in Pass.
    for (const HostPacket& packet : packets) runner->buffers_.push_back(packet.bytes);
  }
  return runner;
}

ComponentRunner::~ComponentRunner() {
  // The context is still empty when Open gave up before making one and destroyed the half-built
  // runner.
  if (context_) context_->Terminate();
}

// Makes a new component each time, so no decoder state carries over between passes. *frames and
// *seconds are written only on success.
bool ComponentRunner::Pass(uint64_t* frames, double* seconds, std::string* error) {
  const StreamDescription& desc = records_.description;
  const DecoderComponentChoice* choice = FindDecoderComponent(desc.fourcc, false);
  qdx::AMFPtr<amf::AMFComponent> component;
  if (!choice || runtime_.GetFactory()->CreateComponent(context_.Get(), choice->componentId,
                                                        component.ReleaseAndGetAddressOf()) != amf::AMF_OK) {
    *error = "the runtime made no decoder component for the stream";
    return false;
  }
  component->SetProperty(AMF_TIMESTAMP_MODE, amf::VariantInt64(amf::AMF_TS_DECODE));
  // H.264 is left out because H264Units has already put its parameter sets in front of the first
  // buffer.
  if (desc.fourcc != kFourccH264 && !records_.configuration.empty()) {
    qdx::AMFPtr<amf::AMFBuffer> extra;
    context_->AllocBuffer(amf::AMF_MEMORY_HOST, records_.configuration.size(),
                          extra.ReleaseAndGetAddressOf());
    if (extra) {
      std::memcpy(extra->GetNative(), records_.configuration.data(), records_.configuration.size());
      component->SetProperty(AMF_VIDEO_DECODER_EXTRADATA, amf::VariantInterface(extra.Get()));
    }
  }
  if (component->Init(amf::AMF_SURFACE_NV12, amf::amf_int32(desc.width), amf::amf_int32(desc.height)) !=
      amf::AMF_OK) {
    *error = "the decoder component did not initialise";
    return false;
  }

  // One thread takes the pictures, this one feeds: each side goes on as soon as the
  // component lets it, as a consumer and a producer of a hardware decoder would.
  const Clock::time_point start = Clock::now();
  // The feeding thread sets abandoned when it fails, and the taker sets stuck when the time limit
  // has passed; each thread checks the other's flag in its waiting loop.
  std::atomic<bool> abandoned{false};
  std::atomic<bool> stuck{false};
  // Needs no atomic: only the taker changes it, and it is read after join().
  uint64_t taken = 0;
  std::thread taker([&] {
    amf::AMF_RESULT result = amf::AMF_OK;
    while (!abandoned) {
      if (TakeOne(component.Get(), &result)) {
        ++taken;
        continue;
      }
      // This status follows the Drain call below and is the taker's normal way out.
      if (result == amf::AMF_EOF) return;
      // Checked only when no picture came, and counted from the start of the pass, not from the
      // last picture.
      if (Clock::now() - start > kPassLimit) {
        stuck = true;
        return;
      }
      std::this_thread::yield();
    }
  });
  std::string failure;
  for (const std::vector<uint8_t>& bytes : buffers_) {
    qdx::AMFPtr<amf::AMFBuffer> buffer;
    context_->AllocBuffer(amf::AMF_MEMORY_HOST, bytes.size(), buffer.ReleaseAndGetAddressOf());
    if (!buffer) {
      // Leaves the loop instead of returning: destroying a std::thread that has not been joined
      // would end the program.
      failure = "the runtime gave no input buffer";
      break;
    }
    std::memcpy(buffer->GetNative(), bytes.data(), bytes.size());
    amf::AMF_RESULT result;
    // The same buffer is offered again until the component takes it; the taker makes room
    // meanwhile by releasing pictures.
    while ((result = component->SubmitInput(buffer.Get())) == amf::AMF_INPUT_FULL ||
           result == amf::AMF_DECODER_NO_FREE_SURFACES) {
      if (stuck) break;
      std::this_thread::yield();
    }
    if (stuck) break;
    // A request for more input also means that the buffer was accepted.
    if (result != amf::AMF_OK && result != amf::AMF_NEED_MORE_INPUT) {
      failure = "SubmitInput gave err:" + std::to_string(int(result));
      break;
    }
  }
  if (failure.empty() && !stuck) component->Drain();
  // After a failure there is no Drain and so no end of stream to wait for; without this flag
  // join() would block until the time limit.
  if (!failure.empty()) abandoned = true;
  taker.join();
  if (stuck) failure = "the decoder component stopped answering";
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  *seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *frames = taken;
  component->Terminate();
  return true;
}

namespace {

// As many sources as the component has output surfaces and a few destinations, copied
// round, so that the copies read and write memory that is not in the caches, as in a pass.
constexpr int kCopySources = 16;
// 16 and 3 share no factor, so a pair of buffers repeats only after 48 copies. Copy 17, for
// example, goes from source 1 to destination 2.
constexpr int kCopyDestinations = 3;

// The processor time of one plain copy of `bytes` bytes (memcpy), in microseconds, copied
// round between buffers as CopyCpuUs copies between surfaces.
double PlainCopyCpuUs(size_t bytes, int copies) {
  // Filling the buffers writes every byte before the clock starts, so first-touch page faults are
  // not charged to the copies.
  std::vector<std::vector<uint8_t>> sources(kCopySources), destinations(kCopyDestinations);
  for (auto* buffers : {&sources, &destinations})
    for (size_t i = 0; i < buffers->size(); ++i) (*buffers)[i].assign(bytes, uint8_t(i + 1));
  const uint64_t start = ThreadCpuNs();
  for (int i = 0; i < copies; ++i)
    std::memcpy(destinations[i % kCopyDestinations].data(), sources[i % kCopySources].data(), bytes);
  const double us = double(ThreadCpuNs() - start) / 1000.0 / copies;
  // Read back, so that the copies cannot be left out as unused.
  volatile uint8_t seen = destinations[0][bytes / 2];
  (void)seen;
  return us;
}

}  // namespace

CopyCost ComponentRunner::CopyCpuUs(int copies) {
  // Odd sizes are rounded up: 1919x1079 counts as 1920x1080, which is 2,073,600 * 3 / 2 =
  // 3,110,400 bytes.
  const StreamDescription& desc = records_.description;
  // NV12: a byte a pixel of luma and half as many of chroma, at even sizes.
  const size_t bytes = size_t((desc.width + 1) & ~1u) * ((desc.height + 1) & ~1u) * 3 / 2;
  std::vector<qdx::AMFPtr<amf::AMFSurface>> sources(kCopySources), destinations(kCopyDestinations);
  for (auto* surfaces : {&sources, &destinations}) {
    for (qdx::AMFPtr<amf::AMFSurface>& surface : *surfaces) {
      context_->AllocSurface(memoryType_, amf::AMF_SURFACE_NV12, amf::amf_int32(desc.width),
                             amf::amf_int32(desc.height), surface.ReleaseAndGetAddressOf());
      if (!surface) return {-1, -1, bytes, -1};
    }
  }
  // Guards the divisions by copies here and in PlainCopyCpuUs.
  if (copies <= 0) return {-1, -1, bytes, -1};
  auto copy = [&](int i) {
    CopyDecodedSurface(context_.Get(), memoryType_, sources[i % kCopySources].Get(),
                       destinations[i % kCopyDestinations].Get());
  };
  auto madeAll = [] {
    while (winapi_d3d_unfinished_copies() != 0) std::this_thread::yield();
  };
  for (int i = 0; i < kCopySources; ++i) copy(i);  // every surface touched once before the clock
  // The warm-up copies have to be finished before the engine's starting value is read, or part of
  // their work would be counted.
  madeAll();
  const uint64_t engineStart = winapi_d3d_copy_engine_cpu_ns();
  const uint64_t start = ThreadCpuNs();
  for (int i = 0; i < copies; ++i) copy(i);
  // Taken before waiting for the engine, so that the polling in madeAll is not charged to the
  // worker.
  const double workerUs = double(ThreadCpuNs() - start) / 1000.0 / copies;
  madeAll();
  const double engineUs = double(winapi_d3d_copy_engine_cpu_ns() - engineStart) / 1000.0 / copies;
  return {workerUs, engineUs, bytes, PlainCopyCpuUs(bytes, copies)};
}

}  // namespace qdxplay

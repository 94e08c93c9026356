/*
 * Feeds a list of packets through a decoder component on one thread and hands each surface to the
 * caller's sink. Each packet is copied into a host buffer and submitted, and outputs are taken
 * whenever the component is full and again after each accepted packet, so that it cannot stall on
 * surfaces nobody collects. A drain follows, and outputs are taken until AMF_EOF. One deadline
 * covers the whole run and turns a stall into a failure.
 */
#include "decode_driver.h"

#include <cstring>
#include <thread>

#include "qdx/ref_ptr.h"

namespace amfrt_test {
namespace {

// Owns neither the component nor the sink; both must outlive it.
class Driver {
 public:
  Driver(amf::AMFComponent* component, const SurfaceSink& sink, std::chrono::seconds deadline)
      : component_(component), sink_(sink), end_(std::chrono::steady_clock::now() + deadline) {}

  bool Expired() const { return std::chrono::steady_clock::now() > end_; }

  // One QueryOutput: true when it gave a surface, and the result in `result`.
  bool TakeOne(amf::AMF_RESULT* result) {
    qdx::AMFPtr<amf::AMFData> data;
    *result = component_->QueryOutput(data.ReleaseAndGetAddressOf());
    // AMF_OK without data also counts as no surface; after the drain, DecodeAll reports it as a
    // failure.
    if (*result != amf::AMF_OK || !data) return false;
    auto surface = qdx::QueryAmfInterface<amf::AMFSurface>(data.Get());
    if (!surface) {
      ADD_FAILURE() << "an output that is not a surface";
      return false;
    }
    sink_(surface.Get());
    return true;
  }

  void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

 private:
  amf::AMFComponent* component_;
  const SurfaceSink& sink_;
  std::chrono::steady_clock::time_point end_;
};

}  // namespace

::testing::AssertionResult DecodeAll(amf::AMFContext* context, amf::AMFComponent* component,
                                     const std::vector<Packet>& packets, const SurfaceSink& sink,
                                     std::chrono::seconds deadline) {
  Driver driver(component, sink, deadline);
  amf::AMF_RESULT result;
  for (size_t i = 0; i < packets.size(); ++i) {
    qdx::AMFPtr<amf::AMFBuffer> buffer;
    result =
        context->AllocBuffer(amf::AMF_MEMORY_HOST, packets[i].bytes.size(), buffer.ReleaseAndGetAddressOf());
    if (result != amf::AMF_OK) return ::testing::AssertionFailure() << "AllocBuffer gave " << result;
    // An empty packet is still submitted, but its data() may be null, which memcpy must not get.
    if (!packets[i].bytes.empty())
      std::memcpy(buffer->GetNative(), packets[i].bytes.data(), packets[i].bytes.size());
    buffer->SetPts(packets[i].pts);
    for (;;) {
      result = component->SubmitInput(buffer.Get());
      if (result == amf::AMF_OK) break;
      if (result != amf::AMF_INPUT_FULL && result != amf::AMF_DECODER_NO_FREE_SURFACES) {
        return ::testing::AssertionFailure() << "SubmitInput of packet " << i << " gave " << result;
      }
      amf::AMF_RESULT queried;
      // Taking an output may free the room the component lacks, so it pauses only when there was
      // none.
      if (!driver.TakeOne(&queried)) driver.Pause();
      if (driver.Expired()) return ::testing::AssertionFailure() << "stuck at packet " << i;
    }
    while (driver.TakeOne(&result)) {
    }
  }
  result = component->Drain();
  if (result != amf::AMF_OK) return ::testing::AssertionFailure() << "Drain gave " << result;
  for (;;) {
    if (driver.TakeOne(&result)) continue;
    if (result == amf::AMF_EOF) return ::testing::AssertionSuccess();
    // AMF_REPEAT alone means that more may come.
    if (result != amf::AMF_REPEAT) return ::testing::AssertionFailure() << "QueryOutput gave " << result;
    if (driver.Expired()) return ::testing::AssertionFailure() << "no AMF_EOF after the drain";
    driver.Pause();
  }
}

}  // namespace amfrt_test

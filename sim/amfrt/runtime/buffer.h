// AMFBuffer in host memory: the compressed input that the plug-in hands to a decoder
// component, and any other bytes it asks the context for.
//
// Threading: the bytes are the owner's to synchronise; everything else is safe from any
// thread.
#pragma once

#include <atomic>
#include <memory>

#include "runtime/property_store.h"
#include "runtime/ref_counted.h"
#include "runtime/unused_methods.h"

namespace amfrt {

class Buffer final : public WithProperties<RefCounted<UnusedBufferMethods<amf::AMFBuffer>>> {
 public:
  // Larger requests fail with AMF_OUT_OF_MEMORY, as a real runtime's host allocations do
  // long before the address space ends.
  static constexpr amf::amf_size kMaxSize = amf::amf_size(1) << 30;

  // Zero-filled bytes; null when the size is above kMaxSize or memory runs out.
  static Buffer* Create(amf::amf_size size);

  amf::AMF_RESULT QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) override;
  amf::AMF_MEMORY_TYPE GetMemoryType() override { return amf::AMF_MEMORY_HOST; }
  amf::AMF_DATA_TYPE GetDataType() override { return amf::AMF_DATA_BUFFER; }
  void SetPts(amf::amf_pts pts) override;
  amf::amf_pts GetPts() override { return pts_.load(); }
  amf::amf_size GetSize() override { return size_; }
  void* GetNative() override;

  // For the runtime itself, outside the call ledger.
  const amf::amf_uint8* Data() const { return bytes_.get(); }

 private:
  Buffer(std::unique_ptr<amf::amf_uint8[]> bytes, amf::amf_size size);

  std::unique_ptr<amf::amf_uint8[]> bytes_;
  amf::amf_size size_;
  std::atomic<amf::amf_pts> pts_{0};
};

}  // namespace amfrt

/*
 * Makes zeroed host memory into an AMFBuffer. The calls that tests can script ask the ledger
 * first, and a scripted fault takes the place of their normal work.
 */
#include "runtime/buffer.h"

#include <new>

#include "control/call_ledger.h"

namespace amfrt {

Buffer* Buffer::Create(amf::amf_size size) {
  // A request of exactly kMaxSize still passes.
  if (size > kMaxSize) return nullptr;
  // One byte at least, so that an empty buffer still has a valid native pointer.
  std::unique_ptr<amf::amf_uint8[]> bytes(new (std::nothrow) amf::amf_uint8[size ? size : 1]());
  if (!bytes) return nullptr;
  // If this allocation fails, the unique_ptr frees the bytes and the caller gets null.
  return new (std::nothrow) Buffer(std::move(bytes), size);
}

Buffer::Buffer(std::unique_ptr<amf::amf_uint8[]> bytes, amf::amf_size size)
    : WithProperties(ObjectKind::Buffer), bytes_(std::move(bytes)), size_(size) {}

amf::AMF_RESULT Buffer::QueryInterface(const amf::AMFGuid& interfaceId, void** ppInterface) {
  // Asked before the pointer is checked, so a call with a null pointer reaches the ledger too.
  if (auto fault = OnCall(CallSite::DataQueryInterface)) return ScriptedResult(*fault, ppInterface);
  if (!ppInterface) return amf::AMF_INVALID_POINTER;
  if (!IsOneOf(interfaceId, {amf::AMFInterface::IID(), amf::AMFPropertyStorage::IID(), amf::AMFData::IID(),
                             amf::AMFBuffer::IID()})) {
    *ppInterface = nullptr;
    return amf::AMF_NO_INTERFACE;
  }
  *ppInterface = static_cast<amf::AMFBuffer*>(HandOut(this));
  return amf::AMF_OK;
}

void Buffer::SetPts(amf::amf_pts pts) {
  // With no result to return, a scripted fault shows only in the time staying as it was.
  if (OnCall(CallSite::BufferSetPts)) return;
  pts_ = pts;
}

void* Buffer::GetNative() {
  if (OnCall(CallSite::BufferGetNative)) return nullptr;
  return bytes_.get();
}

}  // namespace amfrt

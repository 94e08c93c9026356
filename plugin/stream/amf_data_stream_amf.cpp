#include "stream/amf_data_stream_amf.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "qdx/spare_nodes.h"

namespace amf {

namespace {

// Offset of releaseContext: a copy made by copyFn supplies the bytes before it, the
// source packet the callbacks from it on.
constexpr size_t kCallbackFieldsOffset = offsetof(MediaPacket, releaseContext);

// The read position is a signed 32-bit count, so a block must stay below 2^31 bytes.
constexpr uint32_t kMaxBlockSize = uint32_t(std::numeric_limits<int32_t>::max());

}  // namespace

AMFDataStreamAMF::AMFDataStreamAMF() = default;

AMFDataStreamAMF::~AMFDataStreamAMF() { DiscardAll(); }

void AMFDataStreamAMF::ReleaseBytes(MediaPacket& block) {
  if (!block.data) return;
  if (block.releaseFn)
    block.releaseFn(block.releaseContext, &block);
  else
    delete[] block.data;
  block.data = nullptr;
}

MediaPacket& AMFDataStreamAMF::AppendBlankBlock() {
  qdx::AppendThrough(m_spareBlocks, m_blocks, MediaPacket{});
  return m_blocks.back();
}

void AMFDataStreamAMF::TakeFrontBlock() {
  m_current = qdx::TakeFrontThrough(m_spareBlocks, m_blocks);
  m_remaining = int32_t(m_current.size);
  m_pCursor = m_current.data;
}

void AMFDataStreamAMF::ClearCurrent() {
  m_current = MediaPacket{};
  m_remaining = 0;
  m_pCursor = nullptr;
}

AMF_RESULT AMFDataStreamAMF::AppendPacket(MediaPacket* packet) {
  if (!packet || !packet->data) return AMF_FAIL;
  if (!packet->copyFn && packet->size > kMaxBlockSize) return AMF_FAIL;

  // The list node is made first, so that nothing is taken from the packet when the
  // list cannot grow.
  MediaPacket& block = AppendBlankBlock();
  if (packet->copyFn) {
    packet->copyFn(&block, packet);
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + kCallbackFieldsOffset,
                reinterpret_cast<const uint8_t*>(packet) + kCallbackFieldsOffset,
                sizeof(MediaPacket) - kCallbackFieldsOffset);
    // A copy that has no bytes to read, or too many, is not queued; one that holds
    // bytes is released at once, as the stream owns it now.
    if (!block.data || block.size > kMaxBlockSize) {
      ReleaseBytes(block);
      m_blocks.pop_back();
      return AMF_FAIL;
    }
  } else {
    block = *packet;
    packet->data = nullptr;
  }
  return AMF_OK;
}

void AMFDataStreamAMF::DiscardAll() {
  m_remaining = 0;
  m_pCursor = nullptr;
  ReleaseBytes(m_current);
  m_current = MediaPacket{};
  for (MediaPacket& block : m_blocks) ReleaseBytes(block);
  m_spareBlocks.splice(m_spareBlocks.end(), m_blocks);
}

amf_long AMFDataStreamAMF::Acquire() { return ++m_refCount; }

amf_long AMFDataStreamAMF::Release() {
  const amf_long count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

AMF_RESULT AMFDataStreamAMF::QueryInterface(const AMFGuid& interfaceId, void** ppInterface) {
  if (!ppInterface) return AMF_INVALID_POINTER;
  if (interfaceId != AMFInterface::IID() && interfaceId != AMFDataStream::IID()) return AMF_NO_INTERFACE;
  *ppInterface = static_cast<AMFDataStream*>(this);
  Acquire();
  return AMF_OK;
}

AMF_RESULT AMFDataStreamAMF::Open(const WCHAR*, AMF_STREAM_OPEN, AMF_FILE_SHARE) { return AMF_OK; }

AMF_RESULT AMFDataStreamAMF::Close() { return AMF_OK; }

AMF_RESULT AMFDataStreamAMF::Read(void* pData, amf_size size, amf_int64* pRead) {
  if (!pData && size > 0) return AMF_INVALID_POINTER;
  // One call hands out at most what a signed 32-bit count can hold.
  int32_t wanted = int32_t(std::min<amf_size>(size, amf_size(std::numeric_limits<int32_t>::max())));
  uint8_t* out = static_cast<uint8_t*>(pData);
  int32_t count = 0;

  if (m_remaining == 0) {
    ReleaseBytes(m_current);
    if (m_blocks.empty()) {
      ClearCurrent();
      if (pRead) *pRead = 0;
      return AMF_OK;
    }
    TakeFrontBlock();
  }

  while (wanted > m_remaining) {
    if (m_remaining > 0) std::memcpy(out, m_pCursor, size_t(m_remaining));
    out += m_remaining;
    count += m_remaining;
    wanted -= m_remaining;
    ReleaseBytes(m_current);
    if (m_blocks.empty()) {
      ClearCurrent();
      if (pRead) *pRead = count;
      return AMF_OK;
    }
    TakeFrontBlock();
  }

  if (wanted > 0) std::memcpy(out, m_pCursor, size_t(wanted));
  m_remaining -= wanted;
  m_pCursor += wanted;
  count += wanted;
  if (pRead) *pRead = count;
  return AMF_OK;
}

AMF_RESULT AMFDataStreamAMF::Write(const void* pData, amf_size size, amf_int64* pWritten) {
  if (size > kMaxBlockSize || (!pData && size > 0)) return AMF_FAIL;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) return AMF_FAIL;
  if (size > 0) std::memcpy(bytes.get(), pData, size);

  MediaPacket& block = AppendBlankBlock();
  block.data = bytes.release();
  block.size = uint32_t(size);
  if (pWritten) *pWritten = amf_int64(size);
  return AMF_OK;
}

AMF_RESULT AMFDataStreamAMF::Seek(AMF_SEEK_ORIGIN origin, amf_int64, amf_int64*) {
  if (origin == AMF_SEEK_END) DiscardAll();
  return AMF_OK;
}

AMF_RESULT AMFDataStreamAMF::GetPosition(amf_int64*) { return AMF_OK; }

AMF_RESULT AMFDataStreamAMF::GetSize(amf_int64*) { return AMF_OK; }

amf_bool AMFDataStreamAMF::IsSeekable() { return true; }

}  // namespace amf

// The input data stream: a first-in, first-out queue of packet records presented
// as one forward-only AMF byte stream. Packet bytes are taken over without copying
// and released as soon as the reader has moved past them.
//
// Threading: no lock of its own; every call is made under the decoder's
// m_decoderMutex. Only the reference count is atomic.
#pragma once

#include <atomic>
#include <list>

#include "boundary/records.h"
#include "platform/amf/interfaces.h"

namespace amf {

class AMFDataStreamAMF : public AMFDataStream {
 public:
  AMFDataStreamAMF();
  AMFDataStreamAMF(const AMFDataStreamAMF&) = delete;
  AMFDataStreamAMF& operator=(const AMFDataStreamAMF&) = delete;

  // Queues a packet at the back. Without copyFn the stream takes the bytes over and
  // sets packet->data to null; with copyFn the copy is queued and the packet is kept.
  // AMF_FAIL when packet->data is null (nothing queued).
  AMF_RESULT AppendPacket(MediaPacket* packet);
  // Drops every block, read or not.
  void DiscardAll();

  amf_long Acquire() override;
  amf_long Release() override;
  AMF_RESULT QueryInterface(const AMFGuid& interfaceId, void** ppInterface) override;
  AMF_RESULT Open(const WCHAR* url, AMF_STREAM_OPEN openType, AMF_FILE_SHARE shareType) override;
  AMF_RESULT Close() override;
  AMF_RESULT Read(void* pData, amf_size size, amf_int64* pRead) override;
  AMF_RESULT Write(const void* pData, amf_size size, amf_int64* pWritten) override;
  AMF_RESULT Seek(AMF_SEEK_ORIGIN origin, amf_int64 position, amf_int64* pNewPosition) override;
  AMF_RESULT GetPosition(amf_int64* pPosition) override;
  AMF_RESULT GetSize(amf_int64* pSize) override;
  amf_bool IsSeekable() override;

 protected:
  virtual ~AMFDataStreamAMF();

 private:
  static void ReleaseBytes(MediaPacket& block);
  void TakeFrontBlock();

  std::atomic<amf_long> m_refCount{0};
  std::list<MediaPacket> m_blocks;
  MediaPacket m_current{};
  int32_t m_remaining = 0;
  uint8_t* m_pCursor = nullptr;
};

}  // namespace amf

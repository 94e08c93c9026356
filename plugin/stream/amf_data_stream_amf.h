// The input data stream: a first-in, first-out queue of packet records presented
// as one forward-only AMF byte stream. Packet bytes are taken over without copying
// and released as soon as the reader has moved past them.
//
// Threading: no lock of its own; every call is made under the decoder's
// m_decoderMutex. Only the reference count is atomic.
#pragma once

#include <atomic>
#include <list>

#include "platform/amf/interfaces.h"
#include "records/records.h"

namespace amf {

class AMFDataStreamAMF : public AMFDataStream {
 public:
  AMFDataStreamAMF();
  AMFDataStreamAMF(const AMFDataStreamAMF&) = delete;
  AMFDataStreamAMF& operator=(const AMFDataStreamAMF&) = delete;

  // Queues a packet at the back. Without copyFn the stream takes the bytes over and
  // sets packet->data to null; with copyFn, copyFn fills bytes 0..79 of a fresh
  // record, the packet's releaseContext, releaseFn and copyFn are set on it, and the
  // packet is kept unchanged. AMF_FAIL, with nothing queued and the packet unchanged,
  // when packet->data is null or the block would reach 2^31 bytes; a copy without
  // data or that large is released again and refused the same way.
  // A block's bytes are released through its releaseFn (with releaseContext and the
  // stream's own record), or with delete[] when it has none.
  AMF_RESULT AppendPacket(MediaPacket* packet);
  // Drops every block, read or not.
  void DiscardAll();

  // The reference count starts at 0; the creator takes the first reference. Release
  // destroys the stream when the count reaches 0.
  amf_long Acquire() override;
  amf_long Release() override;
  // Knows the ids of AMFInterface and AMFDataStream; any other id gives
  // AMF_NO_INTERFACE and leaves the count unchanged.
  AMF_RESULT QueryInterface(const AMFGuid& interfaceId, void** ppInterface) override;
  // Open, Close, GetPosition and GetSize do nothing and return AMF_OK: the stream is
  // forward-only and has no position or size to report.
  AMF_RESULT Open(const WCHAR* url, AMF_STREAM_OPEN openType, AMF_FILE_SHARE shareType) override;
  AMF_RESULT Close() override;
  // Copies up to size bytes (at most 2^31 - 1 per call) across block boundaries and
  // releases each block as soon as the read moves past its end; a block read exactly
  // to its end stays current until the next Read. Fewer bytes than asked, or none,
  // only means that no more are queued. Never fails, except AMF_INVALID_POINTER for a
  // null buffer with a non-zero size. A null pRead is allowed.
  AMF_RESULT Read(void* pData, amf_size size, amf_int64* pRead) override;
  // Queues a copy of the bytes as a new block; AMF_FAIL when no buffer is available.
  AMF_RESULT Write(const void* pData, amf_size size, amf_int64* pWritten) override;
  // AMF_SEEK_END discards everything, the unread rest of the current block included;
  // other origins change nothing. The position is ignored and nothing is stored.
  AMF_RESULT Seek(AMF_SEEK_ORIGIN origin, amf_int64 position, amf_int64* pNewPosition) override;
  AMF_RESULT GetPosition(amf_int64* pPosition) override;
  AMF_RESULT GetSize(amf_int64* pSize) override;
  amf_bool IsSeekable() override;

 protected:
  virtual ~AMFDataStreamAMF();

 private:
  // Gives a block's bytes back (if it holds any) and sets its data to null.
  static void ReleaseBytes(MediaPacket& block);
  // A zero-filled record at the back of m_blocks, in a spare node when there is one.
  MediaPacket& AppendBlankBlock();
  // Makes the front record of m_blocks the current block; its node becomes a spare one.
  void TakeFrontBlock();
  // No current block: all-zero record, nothing remaining.
  void ClearCurrent();

  std::atomic<amf_long> m_refCount{0};
  std::list<MediaPacket> m_blocks;
  // Nodes that blocks left, for the next to come: packets passing through allocate none.
  std::list<MediaPacket> m_spareBlocks;
  MediaPacket m_current{};
  int32_t m_remaining = 0;
  uint8_t* m_pCursor = nullptr;
};

}  // namespace amf

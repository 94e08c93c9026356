// One decoder instance: the object behind the handle that Create returns. It owns
// the AMF context and decoder component of one stream, the input data stream, the
// worker thread that collects decoded surfaces, the queues between the host's
// threads and that worker, and its own copies of the host's stream records.
//
// Threading contract:
// - Init and Reset run under the process-wide g_createMutex, Init only while the
//   worker is not running.
// - PutData and GetFrame run on host threads, alongside the worker (svc).
// - Locks, never two of one instance held at once: m_decoderMutex (recursive) around
//   every call on the component, the parser and the data stream; m_csOutput around
//   the surface pool, the ready queue, the lent surface and the input timeline;
//   m_stateMutex around the two handshake flags and their events.
// - The Direct3D copies run with none of these locks held.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "boundary/records.h"
#include "platform/amf/interfaces.h"
#include "platform/ref_ptr.h"
#include "stream/AMFDataStreamAMF.h"
#include "stream/AvcParser.h"
#include "stream/CInputTimeline.h"
#include "threading/BaseThread.h"

struct IDirect3DDevice9;
struct ID3D11Device;

class CAMFDecoder : public BaseThread {
 public:
  CAMFDecoder();
  ~CAMFDecoder() override;

  int Init(const StreamDescription* desc, const CodecConfigSet* config);
  int32_t PutData(MediaPacket* packet);
  DecodedFrame* GetFrame();
  void Reset();
  void Close();
  int32_t GetRequiredMemoryMB();

  uint32_t LastErrorCode() const { return m_lastError.load(); }

 protected:
  void svc() override;

 private:
  int FetchOutput();
  bool BuildAvcDecoderConfig(const CodecConfigSet* configSet);
  amf::AMF_RESULT CopyPacketToBuffer(const MediaPacket* packet, qdx::AMFPtr<amf::AMFData>& block);

  qdx::AMFPtr<amf::AMFContext> m_pContext;
  qdx::AMFPtr<amf::AMFComponent> m_pDecoder;
  qdx::AMFPtr<amf::AMFDataStreamAMF> m_datastream;
  std::shared_ptr<AvcParser> m_pParser;
  DecodedFrame* m_pFrame = nullptr;
  CRITICAL_SECTION m_csOutput;
  CodecConfigSet* m_pConfigSet = nullptr;
  StreamDescription* m_pStreamDesc = nullptr;
  HANDLE m_hOutputEvent = nullptr;
  HANDLE m_hInputEvent = nullptr;
  uint8_t* m_pExtraData = nullptr;
  int32_t m_extraDataSize = 0;
  CInputTimeline m_timeline;  // the time list, the side-data map, the last side data and pts
  IDirect3DDevice9* m_pD3D9Device = nullptr;  // borrowed from the host
  ID3D11Device* m_pD3D11Device = nullptr;     // borrowed from the host
  uint32_t m_bFactoryReady = 0;
  uint32_t m_memoryType = 0;
  std::list<qdx::AMFPtr<amf::AMFSurface>> m_freeSurfaces;
  std::list<qdx::AMFPtr<amf::AMFSurface>> m_readySurfaces;
  std::list<int64_t> m_readyPts;
  qdx::AMFPtr<amf::AMFSurface> m_pLentSurface;
  uint32_t m_frameKind = 0;
  std::mutex m_stateMutex;
  std::recursive_mutex m_decoderMutex;
  std::atomic<bool> m_bClosing{false};
  uint32_t m_bInputSubmitted = 0;
  uint32_t m_bOutputProduced = 0;
  uint32_t m_surfaceFormat = 0;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::atomic<uint32_t> m_bReady{0};
  uint32_t m_bWorkerExited = 0;
  std::atomic<uint32_t> m_lastError{0};
};

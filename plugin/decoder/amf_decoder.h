// One decoder instance: the object behind the handle that Create returns. It owns
// the AMF context and decoder component of one stream, the input data stream, the
// worker thread that collects decoded surfaces, the queues between the host's
// threads and that worker, and its own copies of the host's stream records.
//
// Threading contract (calls on one instance):
// - Create's Init, and Reset, run under the process-wide g_createMutex; Init only while
//   the worker is not running.
// - PutData runs on one host thread at a time (the end of the stream included), GetFrame
//   on one host thread at a time, LastError on any thread at any time. PutData, GetFrame
//   and Reset may run at the same time, each on its own thread, alongside the worker
//   (svc): a host may feed from one thread while another takes frames and resets.
// - A Reset that comes while an end-of-stream PutData drains waits until the drain has
//   stopped, which it then does at its next step: the pictures it would still collect are
//   the ones the Reset discards. m_workerControlMutex is held by the drain and by Reset,
//   the only host calls that stop and start the worker while other calls run, so that no
//   Stop, Join or Start of one overlaps those of the other (BaseThread's contract).
// - Close and the destructor run while no other entry point runs on the instance. A Reset
//   that rebuilds the instance runs Close and then Init while PutData and GetFrame may run:
//   Close makes them return at once, and Init runs under m_decoderMutex, so that PutData
//   finds the old component, none, or the new one whole.
// - The worker asks the component for output whenever it holds input not yet answered
//   (m_unansweredInputs), in short waits paced by m_pollPacing on m_pollTimer, since the
//   runtime signals nothing when a picture is ready; with nothing unanswered it waits for
//   PutData's signal. Every wait of either side lasts kHandshakeWaitMs at most.
// - Locks, in the order in which they may be taken: m_workerControlMutex; m_decoderMutex
//   (recursive) around every call on the component, the parser and the data stream;
//   m_csOutput around m_outputQueue (the surface pool, the ready copies, the lent
//   surface), the input timeline and m_bWorkerExited. m_csOutput is taken under
//   m_decoderMutex only where the times of packets must go with the packets (PutData
//   records, Reset forgets); m_stateMutex,
//   around the two handshake flags and their events, is taken with no other lock held.
// - The Direct3D copies run with none of these locks held; d3d_copy.h says how they
//   stay safe against the host's own use of its device.
// - A picture that the worker took from the component before a Reset's flush is never
//   queued after it: m_resetGeneration (changed under m_decoderMutex, right after the
//   flush) tells the worker that its copy is stale, and the copy goes back to the pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "decoder/output_queue.h"
#include "decoder/poll_pacing.h"
#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"
#include "records/records.h"
#include "stream/amf_data_stream_amf.h"
#include "stream/avc_parser.h"
#include "stream/input_timeline.h"
#include "threading/base_thread.h"
#include "threading/tracked_critical_section.h"

class CAMFDecoder : public BaseThread {
 public:
  CAMFDecoder();
  ~CAMFDecoder() override;

  // 1 when the instance is ready and its worker runs; 0 when refused or failed.
  int Init(const StreamDescription* desc, const CodecConfigSet* config);
  // 0, or -1 when the instance is not ready, closing, or has no data stream or component.
  int32_t PutData(MediaPacket* packet);
  // The oldest decoded frame, valid until the next GetFrame, Reset or Destroy; or null.
  DecodedFrame* GetFrame();
  void Reset();
  void Close();
  // Estimated video memory need in MB, or -1 when there is none.
  int32_t GetRequiredMemoryMB();

  uint32_t LastErrorCode() const { return m_lastError.load(); }

 protected:
  void svc() override;

 private:
  // Longest single wait of PutData for the worker, and of the worker for PutData.
  static constexpr DWORD kHandshakeWaitMs = 30;

  // Initialisation steps (init.cpp).
  // Copies the host's set and derives m_pExtraData from it (the first initialisation only).
  void CopyConfigSetAndExtraData(const CodecConfigSet& config);
  bool CreateContext();
  bool CreateComponent(bool is10bit);
  void CreateDataStream(const CodecConfigSet* config);
  bool SetComponentProperties();
  bool CheckAcceleration();

  // Input submission (put_data.cpp).
  // Queues the packet on the data stream and records it (RecordInputPacket).
  bool QueueH264Packet(MediaPacket* packet);
  bool QueueEndOfStreamMarker();
  // Files the packet's time and side data for the output side, under m_decoderMutex: a
  // Reset's flush forgets the waiting times under the same lock, so it comes wholly before
  // or after the packet. Returns the reset generation that the packet belongs to.
  uint64_t RecordInputPacket(const MediaPacket* packet);
  // Submits what the parser, or else copyPacket (recorded in copyGeneration), yields; at
  // the end of the stream, drains.
  int32_t RunSubmissionPasses(const MediaPacket* copyPacket, uint64_t copyGeneration, bool endOfStream);
  enum class Submission { kDone, kNoComponent, kFromBeforeReset };
  // SubmitInput under m_decoderMutex, unless there is no component (logged) or a Reset
  // came since the block's generation: it flushed the block's kin and forgot its time.
  Submission SubmitBlock(amf::AMFData* block, uint64_t generation, amf::AMF_RESULT* result);
  int32_t DrainAndCollect();
  amf::AMF_RESULT CopyPacketToBuffer(const MediaPacket* packet, qdx::AMFPtr<amf::AMFData>& block);

  // Output worker (output_worker.cpp).
  enum class FetchStep { kStop, kNothing, kOutput };
  // One query of the component and the handling of what it gave; it does not wait.
  FetchStep FetchOneOutput();
  // The worker's step: FetchOneOutput, and WaitForWork when it found nothing. 1 to be
  // called again, 0 to stop.
  int FetchOutput();
  // Copies one output into a destination and queues it; kStop when no destination was had.
  FetchStep CopyAndQueue(amf::AMFData* output, uint64_t generation);
  // A pooled destination of this format and size, or a new one; empty when none could be made.
  qdx::AMFPtr<amf::AMFSurface> AcquireDestination(amf::AMF_SURFACE_FORMAT format, amf::amf_int32 width,
                                                  amf::amf_int32 height);
  // Stamps and queues a copy, or gives it back to the pool when a Reset came since its query.
  void QueueCopy(qdx::AMFPtr<amf::AMFSurface> copy, uint64_t generation);

  // Flushes, terminates and releases the component, logging failures with the two
  // formats. m_decoderMutex held.
  void TerminateComponent(const WCHAR* flushFailedFormat, const WCHAR* terminateFailedFormat);

  // The handshake between PutData and the worker (handshake.cpp): a flag remembers a
  // signal given before anyone waited. AwaitSignal waits at most `milliseconds` unless
  // the flag is already set, and returns with m_stateMutex held; `awaited` is true while
  // it waits, and RaiseSignal sets the event only then, once it has left the mutex (a wait
  // may therefore end early with the flag clear). One side waits on each event.
  void RaiseSignal(HANDLE event, uint32_t& flag, const bool& awaited);
  std::unique_lock<std::mutex> AwaitSignal(HANDLE event, const uint32_t& flag, bool& awaited,
                                           DWORD milliseconds);
  // PutData's wait for the worker to take output, `milliseconds` at most; false when Close
  // began meanwhile.
  bool WaitForRoom(DWORD milliseconds);
  // Whether a worker runs now: false once its thread body has ended, until a Reset
  // starts the next one.
  bool WorkerRuns();
  // The worker's wait for PutData's next submission.
  void WaitForInput();
  // The wait before the next query while the component holds work (m_pollPacing's time on
  // m_pollTimer); the worker's, or the end-of-stream collection's while the worker is stopped.
  void WaitForPicture();
  // After an empty query: waits for a picture when the component holds work, else for input.
  void WaitForWork();
  // Stops the worker and waits for its end, waking it from a wait for input.
  void StopWorker();
  // SubmitInput's result accepted the buffer: the component owes an answer for it.
  void NoteSubmission(amf::AMF_RESULT result);

  qdx::AMFPtr<amf::AMFContext> m_pContext;
  qdx::AMFPtr<amf::AMFComponent> m_pDecoder;
  qdx::AMFPtr<amf::AMFDataStreamAMF> m_datastream;
  std::shared_ptr<AvcParser> m_pParser;
  DecodedFrame* m_pFrame = nullptr;
  TrackedCriticalSection m_csOutput;
  CodecConfigSet* m_pConfigSet = nullptr;
  StreamDescription* m_pStreamDesc = nullptr;
  HANDLE m_hOutputEvent = nullptr;
  HANDLE m_hInputEvent = nullptr;
  HANDLE m_pollTimer = nullptr;  // a waitable timer, for waits finer than a millisecond
  PollPacing m_pollPacing;
  uint8_t* m_pExtraData = nullptr;
  int32_t m_extraDataSize = 0;
  InputTimeline m_timeline{m_csOutput};       // the time list, the side-data map, the last side data and pts
  IDirect3DDevice9* m_pD3D9Device = nullptr;  // borrowed from the host
  ID3D11Device* m_pD3D11Device = nullptr;     // borrowed from the host
  uint32_t m_bFactoryReady = 0;
  uint32_t m_memoryType = 0;
  OutputQueue m_outputQueue{m_csOutput};  // the surface pool, the ready copies, the lent surface
  uint32_t m_frameKind = 0;
  std::mutex m_stateMutex;
  std::recursive_mutex m_decoderMutex;
  std::atomic<bool> m_bClosing{false};
  uint32_t m_bInputSubmitted = 0;
  uint32_t m_bOutputProduced = 0;
  bool m_bInputAwaited = false;   // the worker waits on m_hInputEvent (under m_stateMutex)
  bool m_bOutputAwaited = false;  // PutData waits on m_hOutputEvent (under m_stateMutex)
  uint32_t m_surfaceFormat = 0;
  std::atomic<uint32_t> m_bReady{0};
  uint32_t m_bWorkerExited = 0;
  std::atomic<uint32_t> m_lastError{0};
  std::atomic<uint64_t> m_resetGeneration{0};
  // Buffers the component accepted minus outputs taken since the last flush; a hint only
  // (an input may give no picture), so the worker's waits lengthen when nothing comes.
  std::atomic<int64_t> m_unansweredInputs{0};
  std::mutex m_workerControlMutex;
  // Set by a Reset from before it waits for m_workerControlMutex until it holds it: the
  // end-of-stream drain then stops collecting.
  std::atomic<bool> m_resetPending{false};
};

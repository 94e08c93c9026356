// Input submission: H.264 packets through the data stream and the access-unit
// parser, the other types one packet per buffer; the waits while the component is
// full; the drain at the end of the stream.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "decoder/amf_decoder.h"
#include "decoder/owned_bytes.h"
#include "platform/host_services.h"
#include "threading/single_lock.h"

namespace {

// A start code and an access unit delimiter header: it completes the last access unit.
const uint8_t kEndOfStreamMarker[] = {0x00, 0x00, 0x00, 0x01, 0x09};

// A drained component that gives nothing for this long is not going to report its end.
constexpr std::chrono::milliseconds kDrainStallLimit{2000};

}  // namespace

int32_t CAMFDecoder::PutData(MediaPacket* packet) {
  if (m_bClosing || !m_bReady) return -1;
  const bool isH264 = m_pStreamDesc->fourcc == kFourccH264;
  const bool hasData = packet && packet->size != 0;
  if (!hasData) {
    if (isH264 && !QueueEndOfStreamMarker()) return -1;
    return RunSubmissionPasses(nullptr, 0, true);
  }
  if (isH264) return QueueH264Packet(packet) ? RunSubmissionPasses(nullptr, 0, false) : -1;
  const uint64_t generation = RecordInputPacket(packet);
  return RunSubmissionPasses(packet, generation, false);
}

uint64_t CAMFDecoder::RecordInputPacket(const MediaPacket* packet) {
  std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
  CSingleLock outputLock(&m_csOutput);
  m_timeline.RecordInputPacket(packet->pts, packet->sideData);
  return m_resetGeneration.load();
}

bool CAMFDecoder::QueueH264Packet(MediaPacket* packet) {
  std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
  if (!m_datastream) {
    HostLog(W("PutData failed, m_datastream is nullptr"));
    return false;
  }
  if (!m_pParser) {
    m_pParser = std::make_shared<AvcParser>(m_datastream.Get(), m_pContext.Get());
    // Drops what the parser left of the configuration queued by initialisation, or what a
    // Reset left behind, so the new parser starts on fresh parameter sets.
    amf::amf_int64 position = 0;
    m_datastream->Seek(amf::AMF_SEEK_END, 0, &position);
    if (m_pConfigSet)
      AppendCopyToStream(m_datastream.Get(), m_pConfigSet->blob[0], m_pConfigSet->blobSize[0]);
  }
  m_datastream->AppendPacket(packet);
  // With the bytes, under the same lock: a Reset drops the parser with the waiting times.
  RecordInputPacket(packet);
  return true;
}

bool CAMFDecoder::QueueEndOfStreamMarker() {
  std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
  if (!m_datastream) {
    HostLog(W("PutData failed, m_datastream is nullptr"));
    return false;
  }
  AppendCopyToStream(m_datastream.Get(), kEndOfStreamMarker, int32_t(sizeof(kEndOfStreamMarker)));
  if (m_pParser) m_pParser->EndOfStream();
  return true;
}

int32_t CAMFDecoder::RunSubmissionPasses(const MediaPacket* copyPacket, uint64_t copyGeneration,
                                         bool endOfStream) {
  qdx::AMFPtr<amf::AMFData> block;
  for (;;) {
    if (m_bClosing) return 0;
    amf::AMF_RESULT res = amf::AMF_OK;
    bool fromParser = false;
    uint64_t generation = copyGeneration;
    {
      std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
      if (m_pParser) {
        fromParser = true;
        res = m_pParser->QueryOutput(block.ReleaseAndGetAddressOf());
        // A Reset drops the parser under this lock: its access units are of this generation.
        generation = m_resetGeneration.load();
      } else if (copyPacket) {
        res = CopyPacketToBuffer(copyPacket, block);
      } else {
        block.Reset();
      }
    }
    if (!block) {
      if (!endOfStream) return 0;
      HostLog(W("CAMFDecoder::PutData exit because pBlock nullptr res:0x%08x"), res);
      return DrainAndCollect();
    }

    Submission submitted = SubmitBlock(block.Get(), generation, &res);
    if (submitted == Submission::kDone) {
      if (res == amf::AMF_FAIL) {
        HostLog(W("CAMFDecoder::PutData Error: exit because of submit input failed err: 0x%08x"), res);
        return 0;
      }
      NoteSubmission(res);
      RaiseSignal(m_hInputEvent, m_bInputSubmitted, m_bInputAwaited);
      if (res == amf::AMF_NEED_MORE_INPUT) {
        // Complete access units that the parser still holds wait for the next call.
        if (!endOfStream) return 0;
        return DrainAndCollect();
      }
      // The worker's signal normally ends the wait as soon as it has taken output; room
      // that comes without an output (input taken that gives no picture yet) is found by
      // trying again after 1 ms, then 2, 4, ... up to the longest wait. Without a worker
      // (ended by a failed destination, or stopped at the end of the stream) nothing takes
      // output until a Reset, which discards this input anyway: the block is dropped at
      // once rather than waited for without end, which would hang a host that feeds and
      // resets on one thread.
      for (DWORD waitMs = 1; submitted == Submission::kDone &&
                             (res == amf::AMF_INPUT_FULL || res == amf::AMF_DECODER_NO_FREE_SURFACES);
           waitMs = std::min<DWORD>(waitMs * 2, kHandshakeWaitMs)) {
        if (!WorkerRuns()) {
          HostLog(W("CAMFDecoder::PutData exit because no worker takes output err: 0x%08x"), res);
          return 0;
        }
        if (!WaitForRoom(waitMs)) return 0;
        submitted = SubmitBlock(block.Get(), generation, &res);
        if (submitted == Submission::kDone) NoteSubmission(res);
      }
    }
    if (submitted == Submission::kNoComponent) return -1;
    if (submitted == Submission::kDone && res != amf::AMF_OK) {
      HostLog(W("CAMFDecoder::PutData submit input failed err: 0x%08x"), res);
    }
    // A packet is handed to the component once; the parser may hold further access units.
    // A block from before a Reset is not handed over at all.
    if (!fromParser) return 0;
  }
}

CAMFDecoder::Submission CAMFDecoder::SubmitBlock(amf::AMFData* block, uint64_t generation,
                                                 amf::AMF_RESULT* result) {
  std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
  if (!m_pDecoder) {
    HostLog(W("CAMFDecoder::PutData exit because m_pDecoder is nullptr"));
    return Submission::kNoComponent;
  }
  if (generation != m_resetGeneration.load()) return Submission::kFromBeforeReset;
  *result = m_pDecoder->SubmitInput(block);
  return Submission::kDone;
}

int32_t CAMFDecoder::DrainAndCollect() {
  // Held until the last picture is collected: a Reset on another thread restarts the
  // worker only once the drain no longer runs the worker's steps itself.
  std::lock_guard<std::mutex> workerControlLock(m_workerControlMutex);
  StopWorker();
  amf::AMF_RESULT res;
  {
    std::lock_guard<std::recursive_mutex> decoderLock(m_decoderMutex);
    if (!m_pDecoder) {
      HostLog(W("CAMFDecoder::PutData exit because m_pDecoder is nullptr"));
      return -1;
    }
    res = m_pDecoder->Drain();
  }
  const bool drained = res == amf::AMF_OK;
  if (!drained) HostLog(W("CAMFDecoder::PutData Drain failed err: 0x%08x"), res);

  // Collect the last pictures here, on the host's thread, until the component reports
  // its end. A component whose drain failed will never report it, and one that stalls
  // after its drain is given up on, so that the host's call always returns. A Reset
  // waiting on another thread would discard what is still to come, so the drain ends.
  auto lastOutput = std::chrono::steady_clock::now();
  while (!m_resetPending) {
    const FetchStep step = FetchOneOutput();
    if (step == FetchStep::kStop) break;
    if (step == FetchStep::kOutput) {
      lastOutput = std::chrono::steady_clock::now();
      continue;
    }
    if (!drained) break;
    if (std::chrono::steady_clock::now() - lastOutput > kDrainStallLimit) {
      HostLog(W("CAMFDecoder::PutData drain stalled, %d ms without output"), int(kDrainStallLimit.count()));
      break;
    }
    // A drained component holds work until it reports its end; nothing else will wake us.
    WaitForPicture();
  }
  return 0;
}

amf::AMF_RESULT CAMFDecoder::CopyPacketToBuffer(const MediaPacket* packet, qdx::AMFPtr<amf::AMFData>& block) {
  block.Reset();
  if (!packet->data) {
    HostLog(W("CAMFDecoder::PutData packet without data, size %d"), int(packet->size));
    return amf::AMF_INVALID_POINTER;
  }
  qdx::AMFPtr<amf::AMFBuffer> buffer;
  amf::AMF_RESULT res = m_pContext->AllocBuffer(amf::AMF_MEMORY_HOST, amf::amf_size(packet->size),
                                                buffer.ReleaseAndGetAddressOf());
  void* bytes = res == amf::AMF_OK && buffer ? buffer->GetNative() : nullptr;
  if (res == amf::AMF_OK && !bytes) res = amf::AMF_OUT_OF_MEMORY;  // a buffer without memory is none
  if (res != amf::AMF_OK) {
    HostLog(W("AllocBuffer failed, ret = %d"), res);
    return res;
  }
  buffer->SetPts(packet->pts);
  std::memcpy(bytes, packet->data, packet->size);
  block = qdx::AMFPtr<amf::AMFData>(buffer.Get());
  return amf::AMF_OK;
}

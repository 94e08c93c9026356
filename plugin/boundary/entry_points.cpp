// The entry points of every catalogue record. They are thin: the work is done by the
// decoder instance. Create and Reset hold g_createMutex; the others take no process-wide lock.
#include "boundary/entry_points.h"

#include "decoder/amf_decoder.h"
#include "decoder/memory_admission.h"
#include "platform/host_services.h"

void EmptyHook(void*) {}

CAMFDecoder* Create(const StreamDescription* desc, const CodecConfigSet* config, void* unused3, void* unused4,
                    uint32_t* errorOut) {
  IDirect3DDevice9* d3d9Device = nullptr;
  ID3D11Device* d3d11Device = nullptr;
  HostGetD3D9Device(&d3d9Device);
  HostGetD3D11Device(&d3d11Device);
  // Measured before the lock and before any instance exists.
  const GpuMemoryMeasurement memory = MeasureGpuMemory(d3d9Device, d3d11Device);

  std::lock_guard<std::mutex> lock(g_createMutex);
  auto* decoder = new CAMFDecoder();
  if (!decoder->Init(desc, config)) {
    if (errorOut) *errorOut = decoder->LastErrorCode();
    HostLog(W("[qdx_amd.dll] Create AMD Decoder Failed"));
    delete decoder;  // a failed Init never started the worker, so Close has nothing to do
    return nullptr;
  }
  if (!AdmitByMemory(*decoder, memory)) {
    decoder->Close();
    delete decoder;
    return nullptr;
  }
  return decoder;
}

int32_t PutData(CAMFDecoder* handle, MediaPacket* packet) { return handle->PutData(packet); }

DecodedFrame* GetFrame(CAMFDecoder* handle) { return handle->GetFrame(); }

void Reset(CAMFDecoder* handle) {
  std::lock_guard<std::mutex> lock(g_createMutex);
  handle->Reset();
}

void Destroy(CAMFDecoder* handle) {
  if (!handle) return;
  handle->Close();
  delete handle;
}

int64_t RequiredMemoryMB(CAMFDecoder* handle) { return handle ? handle->GetRequiredMemoryMB() : -1; }

int32_t LastError(CAMFDecoder* handle, uint32_t* code) {
  if (!handle || !code) return 0;
  *code = handle->LastErrorCode();
  return 1;
}

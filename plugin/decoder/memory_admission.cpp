/*
 * Weighs the GPU memory measured on the host's device against a decoder's own estimate and turns
 * the two into a yes or no.
 */
#include "decoder/memory_admission.h"

#include "decoder/amf_decoder.h"
#include "platform/host_services.h"

GpuMemoryMeasurement MeasureGpuMemory(IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device) {
  GpuMemoryMeasurement measurement;
  if (d3d11Device)
    measurement.result = GetAvaiableMemD3D11(d3d11Device, &measurement.info);
  else if (d3d9Device)
    measurement.result = GetAvaiableMemD3D9(d3d9Device, &measurement.info);
  return measurement;
}

int32_t AvailableMemoryMB(const GpuMemoryInfo& info) {
  // Added as unsigned so that counts near the limits wrap instead of overflowing.
  const auto bytes =
      static_cast<int64_t>(static_cast<uint64_t>(info.firstBytes) + static_cast<uint64_t>(info.secondBytes));
  // Whole megabytes of 1048576 bytes: 1610612736 bytes give 1536.
  return static_cast<int32_t>(bytes / 0x100000);
}

bool AdmitByMemory(CAMFDecoder& decoder, const GpuMemoryMeasurement& measurement) {
  if (measurement.result != 0) return true;
  const int32_t available = AvailableMemoryMB(measurement.info);
  // The estimate is -1 for a picture larger than 3840x2160 in pixel count, and an available count
  // of 0 or more then passes.
  const int32_t required = decoder.GetRequiredMemoryMB();
  if (available < required) {
    HostLog(W("[qdx_amd.dll] ERROR: GPU available memory is : %d MB, required: %d MB"), available, required);
    return false;
  }
  HostLog(W("[qdx_amd.dll] GPU available memory is : %d MB, required: %d MB"), available, required);
  return true;
}

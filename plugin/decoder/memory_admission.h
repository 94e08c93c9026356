// The GPU memory admission of Create: the measurement before the creation lock, and the
// test of a freshly initialised decoder instance against it.
#pragma once

#include "platform/gpu_survey.h"

class CAMFDecoder;

struct GpuMemoryMeasurement {
  int result = -1;  // GpuSurvey's result; 0: `info` holds the counts. -1: nothing asked.
  GpuMemoryInfo info = {};
};

// Asks GpuSurvey about the Direct3D 11 device if there is one, else the Direct3D 9 device.
GpuMemoryMeasurement MeasureGpuMemory(IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device);

// Available memory in MB: the sum of the two counts, truncated toward zero, as 32 bits.
int32_t AvailableMemoryMB(const GpuMemoryInfo& info);

// Logs the comparison and tells whether the instance may stay: true without a valid
// measurement, else when the available memory covers the instance's estimate.
bool AdmitByMemory(CAMFDecoder& decoder, const GpuMemoryMeasurement& measurement);

// GpuSurvey.dll, the GPU maker's library that measures available video memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct IDirect3DDevice9;
struct ID3D11Device;

// Filled by the library. The sum of the two counts is the available video memory.
struct GpuMemoryInfo {
  int64_t reserved0;
  int64_t firstBytes;
  int64_t reserved1;
  int64_t secondBytes;
};
static_assert(sizeof(GpuMemoryInfo) == 32, "GpuMemoryInfo layout");
static_assert(offsetof(GpuMemoryInfo, firstBytes) == 8, "GpuMemoryInfo layout");
static_assert(offsetof(GpuMemoryInfo, secondBytes) == 24, "GpuMemoryInfo layout");

#ifdef QDX_GPU_SURVEY_IMPLEMENTATION
#define QDX_GPU_SURVEY_API QDX_EXPORT
#else
#define QDX_GPU_SURVEY_API extern "C"
#endif

// 0 when the record was filled.
QDX_GPU_SURVEY_API int GetAvaiableMemD3D11(ID3D11Device* device, GpuMemoryInfo* info);
QDX_GPU_SURVEY_API int GetAvaiableMemD3D9(IDirect3DDevice9* device, GpuMemoryInfo* info);

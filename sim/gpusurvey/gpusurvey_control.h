// Control of the GpuSurvey.dll stand-in, for tests and qdx-play: the answer that both
// memory queries give, and what the plug-in asked. The plug-in never calls it.
// Threading: safe to call from any thread at any time, also during a query.
#pragma once

#include <cstdint>

#include "platform/gpu_survey.h"
#include "platform/platform.h"

#ifdef QDX_GPU_SURVEY_IMPLEMENTATION
#define QDX_GPU_SURVEY_CONTROL_API QDX_EXPORT_CPP
#else
#define QDX_GPU_SURVEY_CONTROL_API
#endif

namespace qdx::gpusurvey {

// What GetAvaiableMemD3D9 and GetAvaiableMemD3D11 answer. The counts are written to the
// caller's record (bytes 8 and 24) only when `result` is 0; other bytes are set to 0.
struct Answer {
  int result = 0;
  int64_t firstBytes = int64_t(4) << 30;  // 4 GiB at the start
  int64_t secondBytes = 0;
};

struct Queries {
  unsigned d3d9Calls = 0;
  unsigned d3d11Calls = 0;
  IDirect3DDevice9* lastD3D9Device = nullptr;
  ID3D11Device* lastD3D11Device = nullptr;
};

QDX_GPU_SURVEY_CONTROL_API void SetAnswer(const Answer& answer);
QDX_GPU_SURVEY_CONTROL_API Queries SeenQueries();
// Back to the start: the default Answer, no queries seen.
QDX_GPU_SURVEY_CONTROL_API void Reset();

}  // namespace qdx::gpusurvey

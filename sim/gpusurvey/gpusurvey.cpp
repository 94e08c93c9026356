// GpuSurvey.dll stand-in: both queries give the answer that the control set.
#include <mutex>

#include "gpusurvey_control.h"

namespace qdx::gpusurvey {
namespace {

struct SurveyState {
  std::mutex mutex;
  Answer answer;
  Queries queries;
};

SurveyState& State() {
  static SurveyState* state = new SurveyState();  // outlives any query made during unload
  return *state;
}

// The result of one query; fills the caller's record when the answer is a success.
int Reply(const Answer& answer, GpuMemoryInfo* info) {
  if (answer.result != 0) return answer.result;
  if (!info) return -1;
  *info = GpuMemoryInfo{0, answer.firstBytes, 0, answer.secondBytes};
  return 0;
}

}  // namespace

void SetAnswer(const Answer& answer) {
  SurveyState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.answer = answer;
}

Queries SeenQueries() {
  SurveyState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.queries;
}

void Reset() {
  SurveyState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.answer = Answer();
  state.queries = Queries();
}

}  // namespace qdx::gpusurvey

namespace qdx::gpusurvey {
namespace {

// One query: counted, its device remembered, answered as the control set.
template <class Device>
int Survey(unsigned Queries::*calls, Device* Queries::*lastDevice, Device* device, GpuMemoryInfo* info) {
  SurveyState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++(state.queries.*calls);
  state.queries.*lastDevice = device;
  return Reply(state.answer, info);
}

}  // namespace
}  // namespace qdx::gpusurvey

QDX_GPU_SURVEY_API int GetAvaiableMemD3D11(ID3D11Device* device, GpuMemoryInfo* info) {
  using qdx::gpusurvey::Queries;
  return qdx::gpusurvey::Survey(&Queries::d3d11Calls, &Queries::lastD3D11Device, device, info);
}

QDX_GPU_SURVEY_API int GetAvaiableMemD3D9(IDirect3DDevice9* device, GpuMemoryInfo* info) {
  using qdx::gpusurvey::Queries;
  return qdx::gpusurvey::Survey(&Queries::d3d9Calls, &Queries::lastD3D9Device, device, info);
}

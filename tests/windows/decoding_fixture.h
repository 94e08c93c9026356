// A decoder instance on the host's real device, fed with test packets and checked frame by
// frame against the model backend of the runtime stand-in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "amfrt_runtime.h"
#include "frame_checks.h"
#include "plugin_fixture.h"

namespace qdx::wintest {

struct StreamCase {
  const char* name;
  SharedDevice device;
  uint32_t fourcc;
  uint32_t depthCode2;  // 30 asks for 10-bit AV1 output
  int bits;             // of the output the plug-in must choose
  uint32_t kind;
  uint32_t depthCode = 0;  // 10 or 30 asks for 10-bit H.265 output
  // The host's configuration in slot 0, if any: H.265 parameter sets for the probe.
  const std::vector<uint8_t>* configuration = nullptr;
};

class DecodingFixture : public PluginFixture {
 protected:
  static constexpr int kWidth = 81;  // odd, as streams may be: surfaces are rounded up to even
  static constexpr int kHeight = 45;

  // Shares the case's device, puts the runtime on its model backend and creates the decoder.
  void StartDecoding(const StreamCase& stream);
  // Destroys the decoder and checks that the runtime has no object left.
  void FinishDecoding();
  void TearDown() override;

  // Submits test packet n at `pts`, with one side-data entry when `sideData` is not empty.
  void Submit(int n, int64_t pts, std::vector<uint8_t> sideData = {});
  void EndStream();
  void Reset();
  // While output is held, the component has no picture to give (QueryOutput answers
  // AMF_REPEAT), so that every packet of a group is in before the first picture takes the
  // smallest time waiting: each picture takes the smallest time waiting when it is taken.
  void HoldOutput();
  void ReleaseOutput();
  // Takes frames until `count` have come or `timeoutMs` has passed, checking each against
  // the model while its surface is lent; returns how many came.
  int CollectFrames(int count, DWORD timeoutMs);
  // One GetFrame, checked like CollectFrames' frames; false when it gave none.
  bool TakeFrame();
  long QueryOutputCalls() const;

  const AmfrtRuntime* runtime_ = nullptr;
  CAMFDecoder* decoder_ = nullptr;

 private:
  FrameExpectation NextExpectation() const;

  StreamCase stream_{};
  void* hostDevice_ = nullptr;
  // Since the component's Init or last Flush: the buffers it got and the times they carried.
  std::vector<std::vector<uint8_t>> inputs_;
  std::vector<int64_t> times_;
  int delivered_ = 0;
  std::map<int64_t, std::vector<uint8_t>> sideData_;
  const DecodedFrame* record_ = nullptr;
};

}  // namespace qdx::wintest

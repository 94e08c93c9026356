// A decoder component on the model backend (one predictable picture per input buffer),
// with helpers to feed it and to check its pictures sample by sample.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "surface_reader.h"

namespace amfrt_test {

class ModelComponentTest : public RuntimeTest {
 protected:
  void SetUp() override;
  void ReleaseAll() override;

  // Context and component on `device`, initialised for `format` at 64x48 unless told
  // otherwise. Settings of the control must be made before.
  void Start(Device device = Device::Dx11, amf::AMF_SURFACE_FORMAT format = amf::AMF_SURFACE_NV12,
             int width = 64, int height = 48);

  // Starts on Direct3D 11 and queues inputs 0 and 1 while decoding is held, so that both
  // are taken however few output surfaces there are, then lets decoding go on.
  void QueueTwoWhileDecodingIsHeld();
  // Distinct bytes for input number `n`.
  static std::vector<uint8_t> InputBytes(int n);
  amf::AMF_RESULT Submit(int n, amf::amf_pts pts);
  // QueryOutput until a surface comes or the time is up; null on AMF_EOF or time-out.
  AMFPtr<amf::AMFSurface> NextSurface(std::chrono::milliseconds patience = std::chrono::seconds(10));
  // Success when QueryOutput, after AMF_REPEAT while the drain finishes, gives AMF_EOF.
  ::testing::AssertionResult ReachesEof();
  // Success when the surface holds the model's picture `index` of input `n`.
  ::testing::AssertionResult HoldsModelPicture(amf::AMFSurface* surface, int n, int index);

  AMFPtr<amf::AMFContext> context_;
  AMFPtr<amf::AMFComponent> component_;
  amf::AMF_SURFACE_FORMAT format_ = amf::AMF_SURFACE_NV12;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace amfrt_test

// Fixtures of the runtime stand-in's tests: the runtime's factory, Direct3D devices of the
// software Direct3D, and the check that every test ends with no live AMF or Direct3D object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/amf/interfaces.h"
#include "platform/platform.h"
#include "qdx/ref_ptr.h"
#include "sim/amfrt/amfrt_control.h"

namespace amfrt_test {

using qdx::AMFPtr;
using qdx::ComPtr;

enum class Device { Dx9, Dx11 };
const char* DeviceName(Device device);
amf::AMF_MEMORY_TYPE MemoryTypeOf(Device device);

amf::AMFFactory* RuntimeFactory();

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Drops what the test holds before the leak check; tests with members of their own add
  // to it.
  virtual void ReleaseAll();

  ComPtr<IDirect3DDevice9> NewDx9Device();
  ComPtr<ID3D11Device> NewDx11Device();
  // A context bound to a new device of that kind.
  AMFPtr<amf::AMFContext> NewContext(Device device);
  AMFPtr<amf::AMFComponent> NewComponent(amf::AMFContext* context, const WCHAR* id);
  AMFPtr<amf::AMFBuffer> NewBuffer(amf::AMFContext* context, const std::vector<uint8_t>& bytes,
                                   amf::amf_pts pts = 0);

  amf::AMFFactory* factory_ = nullptr;
  ComPtr<IDirect3D9> direct3d9_;
};

}  // namespace amfrt_test

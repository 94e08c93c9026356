// The GpuSurvey.dll stand-in: the answer that the control sets, and what it was asked.
#include <gtest/gtest.h>

#include <cstring>

#include "gpusurvey_control.h"
#include "platform/gpu_survey.h"

namespace {

IDirect3DDevice9* const kDevice9 = reinterpret_cast<IDirect3DDevice9*>(uintptr_t{0x9000});
ID3D11Device* const kDevice11 = reinterpret_cast<ID3D11Device*>(uintptr_t{0x11000});

class GpuSurveyTest : public ::testing::Test {
 protected:
  // The answer and the recorded queries outlive a test object, so both ends reset them to keep one
  // test from shaping the next.
  void SetUp() override { qdx::gpusurvey::Reset(); }
  void TearDown() override { qdx::gpusurvey::Reset(); }
};

TEST_F(GpuSurveyTest, AnswersBothApisWithTheCountsAtTheirOffsets) {
  qdx::gpusurvey::SetAnswer({0, 3000, 77});
  GpuMemoryInfo info;
  // The fill differs from both expected counts, so a field that the call never wrote cannot pass
  // by chance.
  std::memset(&info, 0xEE, sizeof info);
  EXPECT_EQ(GetAvaiableMemD3D11(kDevice11, &info), 0);
  EXPECT_EQ(info.firstBytes, 3000);
  EXPECT_EQ(info.secondBytes, 77);
  GpuMemoryInfo info9{};
  EXPECT_EQ(GetAvaiableMemD3D9(kDevice9, &info9), 0);
  EXPECT_EQ(info9.firstBytes + info9.secondBytes, 3077);

  const qdx::gpusurvey::Queries seen = qdx::gpusurvey::SeenQueries();
  EXPECT_EQ(seen.d3d11Calls, 1u);
  EXPECT_EQ(seen.d3d9Calls, 1u);
  EXPECT_EQ(seen.lastD3D11Device, kDevice11);
  EXPECT_EQ(seen.lastD3D9Device, kDevice9);
}

TEST_F(GpuSurveyTest, FailureLeavesTheRecordAlone) {
  qdx::gpusurvey::SetAnswer({-2147467259, 1, 1});
  // The expectations below show that 22 and 44 land in the two counts. The answer offers 1 and 1,
  // so a write despite the failure would show.
  GpuMemoryInfo info{11, 22, 33, 44};
  EXPECT_EQ(GetAvaiableMemD3D9(kDevice9, &info), -2147467259);
  EXPECT_EQ(info.firstBytes, 22);
  EXPECT_EQ(info.secondBytes, 44);
}

TEST_F(GpuSurveyTest, StartsWithFourGibibytesAndRefusesANullRecord) {
  GpuMemoryInfo info{};
  EXPECT_EQ(GetAvaiableMemD3D11(nullptr, &info), 0);
  // 0x100000 bytes are one MiB, so 4096 of them make the four GiB of the test's name. Only the sum
  // of the two counts is fixed here, not the split.
  EXPECT_EQ((info.firstBytes + info.secondBytes) / 0x100000, 4096);
  EXPECT_NE(GetAvaiableMemD3D11(kDevice11, nullptr), 0);
  // The call with the null record is refused but still counted, and so is the one with the null
  // device.
  EXPECT_EQ(qdx::gpusurvey::SeenQueries().d3d11Calls, 2u);
}

}  // namespace

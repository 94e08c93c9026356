// g_createMutex: two Creates at once initialise their instances one after the other.
#include <gtest/gtest.h>

#include <thread>

#include "boundary/entry_points.h"
#include "decoder_fixture.h"
#include "host_control.h"
#include "stream_records.h"

namespace {

class CreateConcurrencyTest : public decoder_test::DecoderTest {};

TEST_F(CreateConcurrencyTest, InitialisationsNeverInterleave) {
  // Each initialisation asks the host for its adapter's description; a slow answer gives
  // the two a long window in which to overlap if nothing kept them apart.
  qdx::host::SetDeviceInfoDelay(25);
  const StreamDescription desc = decoder_test::Description(kFourccMPV2, 1280, 720);
  CAMFDecoder* created[2] = {};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = std::thread([&, i] { created[i] = Create(&desc, nullptr, nullptr, nullptr, nullptr); });
  for (std::thread& thread : threads) thread.join();
  qdx::host::SetDeviceInfoDelay(0);

  EXPECT_NE(created[0], nullptr);
  EXPECT_NE(created[1], nullptr);
  EXPECT_GE(qdx::host::Calls().d3d11DeviceInfo, 2u);
  EXPECT_EQ(qdx::host::MaxConcurrentDeviceInfoCalls(), 1u);
  for (CAMFDecoder* decoder : created) Destroy(decoder);
}

}  // namespace

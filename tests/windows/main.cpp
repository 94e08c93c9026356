// The Windows suite's main: GoogleTest, and the host's devices released when the suite ends.
#include <gtest/gtest.h>

#include "host_devices.h"

namespace {

class HostDevicesEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qdx::wintest::HostDevices::ReleaseShared(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HostDevicesEnvironment);
  return RUN_ALL_TESTS();
}

// Drives a decoder component the way a host does on one thread: submits packets, retrying
// while the component is full and taking its outputs meanwhile, then drains it and takes
// everything up to AMF_EOF. A deadline turns a hang into a test failure.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/amf/interfaces.h"

namespace amfrt_test {

struct Packet {
  std::vector<uint8_t> bytes;
  amf::amf_pts pts = 0;
};

using SurfaceSink = std::function<void(amf::AMFSurface* surface)>;

::testing::AssertionResult DecodeAll(amf::AMFContext* context, amf::AMFComponent* component,
                                     const std::vector<Packet>& packets, const SurfaceSink& sink,
                                     std::chrono::seconds deadline = std::chrono::seconds(60));

}  // namespace amfrt_test

// H.265 codec configurations as a host passes them in slot 0 of its CodecConfigSet: the
// video, sequence and picture parameter sets in start-code form, for a 64x64 picture.
#pragma once

#include <cstdint>
#include <vector>

namespace qdx::wintest {

// Main profile, 8-bit 4:2:0.
const std::vector<uint8_t>& HevcMainParameterSets();
// Main 10 profile, 10-bit 4:2:0.
const std::vector<uint8_t>& HevcMain10ParameterSets();

}  // namespace qdx::wintest

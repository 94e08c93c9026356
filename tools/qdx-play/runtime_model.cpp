/*
 * Switches the runtime to its model backend and passes on the timing. The backend is chosen first,
 * so a refusal returns before either timing value is set.
 */
#include "runtime_model.h"

#include "sim/amfrt/amfrt_control.h"

namespace qdxplay {

std::string RuntimeModelOptions::Describe() const {
  return "model backend, " + std::to_string(decodeTimeUs) + " us a picture, " +
         std::to_string(picturesInFlight) + " in flight";
}

bool ApplyRuntimeModel(const RuntimeModelOptions& options) {
  if (!options.enabled) return true;
  if (amfrt_set_backend(AMFRT_BACKEND_MODEL) != 0) return false;
  amfrt_set_decode_time_us(options.decodeTimeUs);
  amfrt_set_pictures_in_flight(options.picturesInFlight);
  return true;
}

}  // namespace qdxplay

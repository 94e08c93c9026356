// The runtime's settings, chosen by tests and qdx-play through the control (amfrt_control.h).
//
// Threading: safe from any thread; readers get a consistent copy.
#pragma once

#include "amfrt_control.h"
#include "platform/amf/types.h"

namespace amfrt {

struct RuntimeSettings {
  AmfrtBackend backend;
  int inputQueueSize = 16;
  int outputPoolSize = 16;
  int decodeTimeUs = 0;      // per picture, see amfrt_set_decode_time_us
  int picturesInFlight = 1;  // pictures decoded at once
  int decoderThreads = 1;
  int decodingCpu = -1;  // the processor that each decoding thread runs on; -1: wherever
  amf::AMF_ACCELERATION_TYPE accelerationType = amf::AMF_ACCEL_HARDWARE;
};

bool BackendAvailable(AmfrtBackend backend);
RuntimeSettings DefaultSettings();
RuntimeSettings CurrentSettings();
void StoreSettings(const RuntimeSettings& settings);

// The hold of amfrt_hold_decoding, looked at live by the decoding threads.
bool DecodingHeld();
void HoldDecoding(bool held);

}  // namespace amfrt

// Counts the runtime's live AMF objects by kind, so that tests can prove nothing leaks,
// and the statistics of amfrt_stat.
//
// Threading: safe from any thread.
#pragma once

#include <cstddef>

#include "amfrt_control.h"

namespace amfrt {

enum class ObjectKind { Context, Component, Buffer, Surface, Caps, Count };

// A member of every AMF object: counts the object from construction to destruction.
class LiveObject {
 public:
  explicit LiveObject(ObjectKind kind);
  ~LiveObject();
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;

 private:
  ObjectKind kind_;
};

long LiveObjectCount(ObjectKind kind);
long LiveObjectTotal();
// False when no kind has that name ("context", "component", "buffer", "surface", "caps").
bool FindObjectKind(const char* name, ObjectKind* kind);

void CountStat(AmfrtStat stat);
// Counts a picture queued for QueryOutput now (AMFRT_STAT_PICTURES_OUTPUT) and keeps the time.
void CountPictureOutput();
// See amfrt_output_ready_ns.
long long OutputReadyTime(long picture);
long StatValue(AmfrtStat stat);
void ResetStats();

}  // namespace amfrt

// Counts the runtime's live AMF objects by kind, so that tests can prove nothing leaks,
// and the statistics of amfrt_stat.
//
// Threading: safe from any thread.
#pragma once

#include <cstddef>

#include "amfrt_control.h"
#include "qdx/live_object.h"

namespace amfrt {

enum class ObjectKind { Context, Component, Buffer, Surface, Caps, Count };

// A member of every AMF object: counts the object from construction to destruction.
using LiveObject = qdx::LiveObject<ObjectKind, static_cast<size_t>(ObjectKind::Count)>;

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

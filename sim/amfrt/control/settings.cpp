/*
 * Holds one process-wide set of settings behind a mutex and copies it whole in and out, so a
 * reader never sees half of a change. The hold on decoding is an atomic of its own, read without
 * that lock.
 */
#include "control/settings.h"

#include <atomic>
#include <mutex>

namespace amfrt {
namespace {

std::mutex g_settingsMutex;
std::atomic<bool> g_decodingHeld{false};

// Filled with the defaults at first use. Callers hold g_settingsMutex while they use the
// reference.
RuntimeSettings& Stored() {
  static RuntimeSettings settings = DefaultSettings();
  return settings;
}

}  // namespace

bool BackendAvailable(AmfrtBackend backend) {
#ifdef AMFRT_HAVE_AVCODEC
  if (backend == AMFRT_BACKEND_AVCODEC) return true;
#endif
  return backend == AMFRT_BACKEND_MODEL;
}

RuntimeSettings DefaultSettings() {
  RuntimeSettings settings;
  settings.backend = BackendAvailable(AMFRT_BACKEND_AVCODEC) ? AMFRT_BACKEND_AVCODEC : AMFRT_BACKEND_MODEL;
  return settings;
}

RuntimeSettings CurrentSettings() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return Stored();
}

void StoreSettings(const RuntimeSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  Stored() = settings;
}

bool DecodingHeld() { return g_decodingHeld.load(); }

void HoldDecoding(bool held) { g_decodingHeld.store(held); }

}  // namespace amfrt

// The exported control functions of amfrt_control.h.
#include <algorithm>

#include "amfrt_control.h"
#include "control/call_ledger.h"
#include "control/live_objects.h"
#include "control/settings.h"

namespace {

// Takes a copy of the stored settings, lets change edit it and stores the whole copy back, so a
// setter names just its own field and the other fields keep their values.
template <class Change>
void ChangeSettings(Change change) {
  amfrt::RuntimeSettings settings = amfrt::CurrentSettings();
  change(settings);
  amfrt::StoreSettings(settings);
}

}  // namespace

extern "C" {

// Puts back the default settings, then lets go of a hold on decoding separately, because the hold
// is not a field of RuntimeSettings and storing the defaults would leave decoding held.
AMFRT_API void amfrt_reset(void) {
  amfrt::StoreSettings(amfrt::DefaultSettings());
  amfrt::HoldDecoding(false);
  amfrt::ResetCallLedger();
  amfrt::ResetStats();
}

AMFRT_API int amfrt_backend_available(int backend) {
  return amfrt::BackendAvailable(static_cast<AmfrtBackend>(backend)) ? 1 : 0;
}

AMFRT_API int amfrt_set_backend(int backend) {
  // Checked before anything is stored, so a refused backend leaves the earlier choice in place.
  if (!amfrt_backend_available(backend)) return -1;
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.backend = static_cast<AmfrtBackend>(backend); });
  return 0;
}

AMFRT_API void amfrt_set_input_queue_size(int buffers) {
  // A queue of size 0 would refuse every input, so 0 and negative sizes become 1.
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.inputQueueSize = std::max(1, buffers); });
}

AMFRT_API void amfrt_set_output_pool_size(int surfaces) {
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.outputPoolSize = std::max(1, surfaces); });
}

AMFRT_API void amfrt_set_decode_time_us(int microseconds) {
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.decodeTimeUs = std::max(0, microseconds); });
}

AMFRT_API void amfrt_set_decode_delay_ms(int milliseconds) {
  // The clamp comes before the multiplication so that the product fits an int: 5 ms gives 5000 us,
  // 3000000 ms is cut to 1000000 and gives 1000000000 us, and a negative delay gives 0.
  amfrt_set_decode_time_us(std::clamp(milliseconds, 0, 1000000) * 1000);
}

AMFRT_API void amfrt_set_pictures_in_flight(int pictures) {
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.picturesInFlight = std::max(1, pictures); });
}

AMFRT_API void amfrt_set_acceleration_type(int type) {
  ChangeSettings(
      [&](amfrt::RuntimeSettings& s) { s.accelerationType = static_cast<amf::AMF_ACCELERATION_TYPE>(type); });
}

AMFRT_API void amfrt_set_decoder_threads(int threads) {
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.decoderThreads = std::max(1, threads); });
}

AMFRT_API void amfrt_set_decoding_cpu(int cpu) {
  // Processors 0 to 63 are kept; anything else, such as 64 or -5, becomes -1, which leaves the
  // threads unpinned.
  ChangeSettings([&](amfrt::RuntimeSettings& s) { s.decodingCpu = cpu >= 0 && cpu < 64 ? cpu : -1; });
}

// Any nonzero value holds. The flag is stored apart from the settings, so it does not wait for
// someone to take a new copy of them.
AMFRT_API void amfrt_hold_decoding(int held) { amfrt::HoldDecoding(held != 0); }

AMFRT_API int amfrt_fault_add(const char* method, long nth_call, long repeat, int result, int null_object) {
  amfrt::CallSite site;
  // The name is looked up first because site has no value until that succeeds. Calls count from 1,
  // and a repeat of 0 would script nothing; a negative repeat is passed on as it is.
  if (!amfrt::FindCallSite(method, &site) || nth_call < 1 || repeat == 0) return -1;
  amfrt::AddFault(site, nth_call, repeat, static_cast<amf::AMF_RESULT>(result), null_object != 0);
  return 0;
}

AMFRT_API void amfrt_fault_clear(void) { amfrt::ClearFaults(); }

AMFRT_API long amfrt_call_count(const char* method) {
  amfrt::CallSite site;
  // An unknown name gives -1, which cannot be mistaken for a count.
  return amfrt::FindCallSite(method, &site) ? amfrt::CallCount(site) : -1;
}

AMFRT_API const char* amfrt_method_name(int index) {
  // Just the lower bound is checked here; an index past the last method is left to CallSiteName.
  if (index < 0) return nullptr;
  return amfrt::CallSiteName(static_cast<amfrt::CallSite>(index));
}

AMFRT_API long amfrt_live_objects(const char* kind) {
  // Null asks for the objects of all kinds together, while a name that is no kind gives -1.
  if (!kind) return amfrt::LiveObject::Total();
  amfrt::ObjectKind found;
  return amfrt::FindObjectKind(kind, &found) ? amfrt::LiveObject::Count(found) : -1;
}

AMFRT_API long amfrt_stat(int stat) { return amfrt::StatValue(static_cast<AmfrtStat>(stat)); }

AMFRT_API long long amfrt_output_ready_ns(long picture) { return amfrt::OutputReadyTime(picture); }

}  // extern "C"

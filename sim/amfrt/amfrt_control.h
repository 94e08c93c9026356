// Control of the AMF runtime stand-in (amfrt64.dll) for tests and qdx-play. The plug-in
// never calls it. Every function may be called from any thread at any time.
//
// Settings are read when a decoder component is initialised (backend, queue and pool sizes,
// decode delay, decoder threads) or when caps are made (acceleration type); components that
// already run keep what they read. The hold of amfrt_hold_decoding alone acts on running
// components as well.
#pragma once

#ifdef _WIN32
#ifdef AMFRT_BUILDING
#define AMFRT_API __declspec(dllexport)
#else
#define AMFRT_API __declspec(dllimport)
#endif
#else
#define AMFRT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// How a decoder component turns input buffers into pictures.
enum AmfrtBackend {
  // FFmpeg's libavcodec (libdav1d for AV1): real decoding, bit-exact with FFmpeg. Linux only.
  // Settings, for a comparison against libavcodec: thread_count from
  // amfrt_set_decoder_threads with thread_type FF_THREAD_FRAME (never slice threading), and
  // for H.264 strict_std_compliance FF_COMPLIANCE_STRICT (reorder depth from the level).
  // An avcC "ExtraData" reaches the H.264 decoder as Annex B parameter sets; other extra
  // data as it is.
  AMFRT_BACKEND_AVCODEC = 0,
  // One synthetic picture per input buffer, in submission order (see backend/model_picture.h).
  AMFRT_BACKEND_MODEL = 1,
};

// Statistics of every component of the process since the last amfrt_reset.
enum AmfrtStat {
  AMFRT_STAT_PICTURES_OUTPUT = 0,       // pictures queued for QueryOutput
  AMFRT_STAT_INPUT_REJECTED = 1,        // input buffers the backend refused as undecodable
  AMFRT_STAT_PICTURES_DISCARDED = 2,    // pictures dropped by Flush or Terminate before delivery
  AMFRT_STAT_PICTURES_UNSUPPORTED = 3,  // decoded pictures of a layout no surface can hold
};

// Puts every setting back to its default and forgets every fault script, call count and
// statistic. Live-object counts are not touched: they describe objects that exist.
AMFRT_API void amfrt_reset(void);

// 0 on success; -1 when this build has no such backend. Default: AVCODEC where it exists.
AMFRT_API int amfrt_set_backend(int backend);
AMFRT_API int amfrt_backend_available(int backend);
// Input buffers a component queues before SubmitInput gives AMF_INPUT_FULL (default 16, min 1).
AMFRT_API void amfrt_set_input_queue_size(int buffers);
// Output surfaces of a component (default 16, min 1).
AMFRT_API void amfrt_set_output_pool_size(int surfaces);
// Time that each picture takes to decode, like a GPU's (default 0): a picture is ready for
// QueryOutput this long after its decoding began, or later if writing it out takes longer.
// Up to amfrt_set_pictures_in_flight pictures are decoded at once (default 1, min 1), as a
// hardware engine works on a few at a time; each begins as soon as its input is there, an
// output surface is free and fewer than that many are under way.
AMFRT_API void amfrt_set_decode_time_us(int microseconds);
AMFRT_API void amfrt_set_pictures_in_flight(int pictures);
// The same time in milliseconds.
AMFRT_API void amfrt_set_decode_delay_ms(int milliseconds);
// What AMFCaps::GetAccelerationType reports (default AMF_ACCEL_HARDWARE, 0).
AMFRT_API void amfrt_set_acceleration_type(int type);
// libavcodec frame threads per component (default 1: one thread, no frame threading).
AMFRT_API void amfrt_set_decoder_threads(int threads);
// The processor (0 to 63) that the decoding thread of each component initialised from now
// on runs on, alone of the runtime's threads, so that a benchmark can run its own decoding on
// the same one; -1 (the default) or any other value leaves the threads wherever the system
// puts them. A processor that the process may not use leaves them there as well.
AMFRT_API void amfrt_set_decoding_cpu(int cpu);
// Non-zero: the decoding thread of every component, running or initialised later, takes no
// input off its queue (nor begins a drain) until the hold ends; a picture already under way
// is finished. Input is queued and refused as usual meanwhile, so a test can queue several
// buffers before any of them claims an output surface. 0 (the default) ends the hold, and
// the threads take their input again within a millisecond.
AMFRT_API void amfrt_hold_decoding(int held);

// Fault scripts. `method` is one of the names that amfrt_method_name lists, such as
// "AMFContext::AllocSurface" or "AMFComponent::SubmitInput". Calls number from 1 after this
// function returns: calls nth_call to nth_call + repeat - 1 are scripted (repeat
// AMFRT_FAULT_ALWAYS: every call from nth_call on). A scripted call counts and then:
// - methods that return an AMF result return `result` and do nothing else: no object is
//   made or handed out, no state changes. With `null_object` set, a method that hands out
//   an object gives none even when `result` is AMF_OK (0);
// - methods that return a pointer (GetNative, GetPlane, GetDX11Device, ...) return null;
// - methods that return a number (AMFPlane::GetWidth, AMFCaps::GetAccelerationType, ...)
//   return `result` as that number;
// - AMFBuffer::SetPts leaves the time unchanged.
// Several scripts may cover one method; the earliest added that covers a call wins.
// Returns 0, or -1 for an unknown method name, a nth_call below 1 or a repeat of 0.
#define AMFRT_FAULT_ALWAYS (-1)
AMFRT_API int amfrt_fault_add(const char* method, long nth_call, long repeat, int result, int null_object);
AMFRT_API void amfrt_fault_clear(void);

// Calls of `method` since the last amfrt_reset, scripted ones included; -1 for an unknown name.
AMFRT_API long amfrt_call_count(const char* method);
// The method names, index 0 upwards; null past the last one.
AMFRT_API const char* amfrt_method_name(int index);

// AMF objects alive now: "context", "component", "buffer", "surface", "caps", or null for
// all of them together; -1 for an unknown kind. Surfaces kept in a component's output pool
// count too, so the total is 0 only once every component is gone.
AMFRT_API long amfrt_live_objects(const char* kind);

AMFRT_API long amfrt_stat(int stat);

// When picture `picture` (0 for the first that AMFRT_STAT_PICTURES_OUTPUT counted since
// amfrt_reset) was queued for QueryOutput: the process's steady clock (std::chrono::
// steady_clock) in nanoseconds; -1 for a picture not output yet or too old to be kept (the
// last 4096 are). Meant for a picture that the caller has taken through QueryOutput.
AMFRT_API long long amfrt_output_ready_ns(long picture);

#ifdef __cplusplus
}
#endif

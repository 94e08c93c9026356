#include "libavcodec_binding.h"

#include <dlfcn.h>

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/version.h>
}

namespace vantadec {
namespace {

// The sonames of the versions whose headers this library was compiled against.
constexpr const char* kLibavcodecSoname = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kLibavutilSoname = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);

template <class Fn>
void Bind(void* library, const char* name, Fn& target) {
  target = library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

LibavcodecBinding MakeBinding() {
  // Both stay loaded for the life of the process, like any library the process links.
  void* avcodec = dlopen(kLibavcodecSoname, RTLD_NOW | RTLD_LOCAL);
  void* avutil = dlopen(kLibavutilSoname, RTLD_NOW | RTLD_LOCAL);
  LibavcodecBinding binding;
  Bind(avcodec, "avcodec_find_decoder", binding.findDecoder);
  Bind(avcodec, "avcodec_alloc_context3", binding.allocContext);
  Bind(avcodec, "avcodec_open2", binding.open);
  Bind(avcodec, "avcodec_free_context", binding.freeContext);
  Bind(avutil, "av_malloc", binding.malloc);
  Bind(avutil, "av_mallocz", binding.mallocz);
  Bind(avutil, "av_free", binding.free);
  return binding;
}

}  // namespace

bool LibavcodecBinding::complete() const {
  return findDecoder && allocContext && open && freeContext && malloc && mallocz && free;
}

const LibavcodecBinding& Libavcodec() {
  static const LibavcodecBinding binding = MakeBinding();
  return binding;
}

}  // namespace vantadec

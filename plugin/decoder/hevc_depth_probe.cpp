// The 10-bit probe of H.265 configurations through the host's codec library.
#include "decoder/hevc_depth_probe.h"

#include <cstring>

#include "decoder/owned_bytes.h"
#include "platform/host_services.h"

namespace {

// The library's code for the HEVC decoder, and where its codec context keeps the
// fields that the probe reads and writes.
constexpr int kHostCodecIdHevc = 173;
constexpr size_t kContextExtraDataOffset = 88;
constexpr size_t kContextExtraDataSizeOffset = 96;
constexpr size_t kContextPixelFormatOffset = 136;

typedef void* (*FindDecoderFn)(int codecId);
typedef void* (*AllocContextFn)(const void* codec);
typedef int (*OpenFn)(void* context, const void* codec, void** options);
typedef int (*CloseFn)(void* context);
typedef void* (*MallocFn)(size_t size);
typedef void (*FreeContextFn)(void** context);

struct HostCodecLibrary {
  FindDecoderFn findDecoder;
  AllocContextFn allocContext;
  OpenFn open;
  CloseFn close;
  MallocFn malloc;
  FreeContextFn freeContext;  // optional: frees the probe's context when the library has it
};

template <class Fn>
bool Lookup(HMODULE module, const char* name, Fn* fn) {
  // Through a plain function type, which any function pointer may be cast from and to.
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return *fn != nullptr;
}

bool LookupFunctions(HMODULE module, HostCodecLibrary* lib) {
  Lookup(module, "avcodec_free_context", &lib->freeContext);
  return Lookup(module, "avcodec_find_decoder", &lib->findDecoder) &&
         Lookup(module, "avcodec_alloc_context3", &lib->allocContext) &&
         Lookup(module, "avcodec_open2", &lib->open) && Lookup(module, "avcodec_close", &lib->close) &&
         Lookup(module, "av_malloc", &lib->malloc);
}

HMODULE LoadHostCodecLibrary() {
  WCHAR path[kHostDirectoryCapacity + 32] = {};
  HostGetDirectory(path, kHostDirectoryCapacity - 1);
  path[kHostDirectoryCapacity - 1] = 0;
  wcscat(path, W("\\libvantadec.dll"));
  return LoadLibraryW(path);
}

template <class T>
T& ContextField(void* context, size_t offset) {
  return *reinterpret_cast<T*>(static_cast<uint8_t*>(context) + offset);
}

// Opens the decoder with the configuration; true when its pixel format is of high bit depth.
bool OpenAndInspect(const HostCodecLibrary& lib, const uint8_t* extraData, int32_t extraDataSize) {
  void* codec = lib.findDecoder(kHostCodecIdHevc);
  if (!codec) return false;
  void* context = lib.allocContext(codec);
  if (!context) return false;

  auto* bytes = static_cast<uint8_t*>(lib.malloc(size_t(extraDataSize) + kBufferPadding));
  if (bytes) {
    std::memcpy(bytes, extraData, size_t(extraDataSize));
    std::memset(bytes + extraDataSize, 0, kBufferPadding);
  }
  ContextField<uint8_t*>(context, kContextExtraDataOffset) = bytes;
  ContextField<int>(context, kContextExtraDataSizeOffset) = bytes ? extraDataSize : 0;

  bool highBitDepth = false;
  if (lib.open(context, codec, nullptr) == 0) {
    const int pixelFormat = ContextField<int>(context, kContextPixelFormatOffset);
    HostLog(W("find 10BitHigherFormat and pCodec->pix_fmt = %d"), pixelFormat);
    highBitDepth = IsHighBitDepthPixelFormat(uint32_t(pixelFormat));
  }
  lib.close(context);
  if (lib.freeContext) lib.freeContext(&context);
  return highBitDepth;
}

}  // namespace

bool IsHighBitDepthPixelFormat(uint32_t code) {
  // Three ranges of the library's numbering, each a bit mask over its codes.
  if (code - 47u <= 52u && ((0x1FFE01E0CF003Full >> (code - 47u)) & 1)) return true;
  if (code - 114u <= 52u && ((0x1E0F0003FFFC03ull >> (code - 114u)) & 1)) return true;
  return code - 187u <= 3u;
}

bool ProbeHevcHighBitDepth(const uint8_t* extraData, int32_t extraDataSize) {
  if (!extraData || extraDataSize < 0) return false;
  HMODULE module = LoadHostCodecLibrary();
  if (!module) return false;
  HostCodecLibrary lib{};
  const bool highBitDepth = LookupFunctions(module, &lib) && OpenAndInspect(lib, extraData, extraDataSize);
  FreeLibrary(module);
  return highBitDepth;
}

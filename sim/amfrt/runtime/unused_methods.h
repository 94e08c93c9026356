// The answers of the runtime's methods that this runtime has no use for, in one place: a layer per
// interface that answers that interface's own slots the way a runtime without the feature does
// (AMF_NOT_IMPLEMENTED, a null pointer, 0, false, or nothing for a void method). The runtime's
// objects derive from these layers and override what they do implement:
//
//   class Buffer : public WithProperties<RefCounted<UnusedBufferMethods<amf::AMFBuffer>>> ...
//
// Each layer takes the interface it is building on (Interface) and stacks on the layer of that
// interface's base, so every slot of the interface has an answer.
//
// Threading: none of these answers touches state; safe from any thread.
#pragma once

#include "platform/amf/interfaces.h"

namespace amfrt {

// Slots 3-12, minus SetProperty, GetProperty and HasProperty, which every object of the runtime
// implements (WithProperties).
template <class Interface>
class UnusedPropertyStorageMethods : public Interface {
 public:
  amf::amf_size GetPropertyCount() const override { return 0; }
  amf::AMF_RESULT GetPropertyAt(amf::amf_size, WCHAR*, amf::amf_size, amf::AMFVariantStruct*) const override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::AMF_RESULT Clear() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT AddTo(amf::AMFPropertyStorage*, amf::amf_bool, amf::amf_bool) const override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::AMF_RESULT CopyTo(amf::AMFPropertyStorage*, amf::amf_bool) const override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  void AddObserver(amf::AMFPropertyStorageObserver*) override {}
  void RemoveObserver(amf::AMFPropertyStorageObserver*) override {}
  // A buffer's or a surface's own observer methods stay in view beside these.
  using Interface::AddObserver;
  using Interface::RemoveObserver;
};

template <class Interface>
class UnusedPropertyStorageExMethods : public UnusedPropertyStorageMethods<Interface> {
 public:
  amf::amf_size GetPropertiesInfoCount() const override { return 0; }
  amf::AMF_RESULT GetPropertyInfoByName(const WCHAR*, const amf::AMFPropertyInfo** ppInfo) const override {
    return NoInfo(ppInfo);
  }
  amf::AMF_RESULT GetPropertyInfoAt(amf::amf_size, const amf::AMFPropertyInfo** ppInfo) const override {
    return NoInfo(ppInfo);
  }
  amf::AMF_RESULT ValidateProperty(const WCHAR*, amf::AMFVariantStruct,
                                   amf::AMFVariantStruct*) const override {
    return amf::AMF_NOT_IMPLEMENTED;
  }

 private:
  static amf::AMF_RESULT NoInfo(const amf::AMFPropertyInfo** ppInfo) {
    if (ppInfo) *ppInfo = nullptr;
    return amf::AMF_NOT_IMPLEMENTED;
  }
};

// Everything of AMFData but the memory type, the data type and the time stamp.
template <class Interface>
class UnusedDataMethods : public UnusedPropertyStorageMethods<Interface> {
 public:
  amf::AMF_RESULT Duplicate(amf::AMF_MEMORY_TYPE, amf::AMFData** ppData) override {
    if (ppData) *ppData = nullptr;
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::AMF_RESULT Convert(amf::AMF_MEMORY_TYPE) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT Interop(amf::AMF_MEMORY_TYPE) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::amf_bool IsReusable() override { return false; }
  void SetDuration(amf::amf_pts) override {}
  amf::amf_pts GetDuration() override { return 0; }
};

// Everything of AMFBuffer but its size and bytes.
template <class Interface>
class UnusedBufferMethods : public UnusedDataMethods<Interface> {
 public:
  amf::AMF_RESULT SetSize(amf::amf_size) override { return amf::AMF_NOT_IMPLEMENTED; }
  void AddObserver(amf::AMFBufferObserver*) override {}
  void RemoveObserver(amf::AMFBufferObserver*) override {}
  using UnusedDataMethods<Interface>::AddObserver;
  using UnusedDataMethods<Interface>::RemoveObserver;
};

// Everything of AMFSurface but its format and planes. Decoded pictures are progressive frames.
template <class Interface>
class UnusedSurfaceMethods : public UnusedDataMethods<Interface> {
 public:
  amf::AMF_FRAME_TYPE GetFrameType() override { return amf::AMF_FRAME_PROGRESSIVE; }
  void SetFrameType(amf::AMF_FRAME_TYPE) override {}
  amf::AMF_RESULT SetCrop(amf::amf_int32, amf::amf_int32, amf::amf_int32, amf::amf_int32) override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::AMF_RESULT CopySurfaceRegion(amf::AMFSurface*, amf::amf_int32, amf::amf_int32, amf::amf_int32,
                                    amf::amf_int32, amf::amf_int32, amf::amf_int32) override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  void AddObserver(amf::AMFSurfaceObserver*) override {}
  void RemoveObserver(amf::AMFSurfaceObserver*) override {}
  using UnusedDataMethods<Interface>::AddObserver;
  using UnusedDataMethods<Interface>::RemoveObserver;
};

// Everything of AMFPlane but its type, memory, size and row pitch.
template <class Interface>
class UnusedPlaneMethods : public Interface {
 public:
  amf::amf_int32 GetPixelSizeInBytes() override { return 0; }
  amf::amf_int32 GetOffsetX() override { return 0; }
  amf::amf_int32 GetOffsetY() override { return 0; }
  amf::amf_int32 GetVPitch() override { return 0; }
  bool IsTiled() override { return false; }
};

// Everything of AMFContext but Direct3D 9 and 11 binding and the allocation of buffers and
// surfaces: no other device kind, no locking of a device, no wrapping of native memory.
template <class Interface>
class UnusedContextMethods : public UnusedPropertyStorageMethods<Interface> {
 public:
  amf::AMF_RESULT LockDX9() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockDX9() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT LockDX11() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockDX11() override { return amf::AMF_NOT_IMPLEMENTED; }

  amf::AMF_RESULT InitOpenCL(void*) override { return amf::AMF_NOT_IMPLEMENTED; }
  void* GetOpenCLContext() override { return nullptr; }
  void* GetOpenCLCommandQueue() override { return nullptr; }
  void* GetOpenCLDeviceID() override { return nullptr; }
  amf::AMF_RESULT GetOpenCLComputeFactory(amf::AMFComputeFactory** ppFactory) override {
    return NoObject(ppFactory);
  }
  amf::AMF_RESULT InitOpenCLEx(amf::AMFComputeDevice*) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT LockOpenCL() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockOpenCL() override { return amf::AMF_NOT_IMPLEMENTED; }

  amf::AMF_RESULT InitOpenGL(amf::amf_handle, amf::amf_handle, amf::amf_handle) override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::amf_handle GetOpenGLContext() override { return nullptr; }
  amf::amf_handle GetOpenGLDrawable() override { return nullptr; }
  amf::AMF_RESULT LockOpenGL() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockOpenGL() override { return amf::AMF_NOT_IMPLEMENTED; }

  amf::AMF_RESULT InitXV(void*) override { return amf::AMF_NOT_IMPLEMENTED; }
  void* GetXVDevice() override { return nullptr; }
  amf::AMF_RESULT LockXV() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockXV() override { return amf::AMF_NOT_IMPLEMENTED; }

  amf::AMF_RESULT InitGralloc(void*) override { return amf::AMF_NOT_IMPLEMENTED; }
  void* GetGrallocDevice() override { return nullptr; }
  amf::AMF_RESULT LockGralloc() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT UnlockGralloc() override { return amf::AMF_NOT_IMPLEMENTED; }

  amf::AMF_RESULT AllocAudioBuffer(amf::AMF_MEMORY_TYPE, amf::AMF_AUDIO_FORMAT, amf::amf_int32,
                                   amf::amf_int32, amf::amf_int32,
                                   amf::AMFAudioBuffer** ppAudioBuffer) override {
    return NoObject(ppAudioBuffer);
  }
  amf::AMF_RESULT CreateBufferFromHostNative(void*, amf::amf_size, amf::AMFBuffer** ppBuffer,
                                             amf::AMFBufferObserver*) override {
    return NoObject(ppBuffer);
  }
  amf::AMF_RESULT CreateSurfaceFromHostNative(amf::AMF_SURFACE_FORMAT, amf::amf_int32, amf::amf_int32,
                                              amf::amf_int32, amf::amf_int32, void*,
                                              amf::AMFSurface** ppSurface,
                                              amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateSurfaceFromDX9Native(void*, amf::AMFSurface** ppSurface,
                                             amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateSurfaceFromDX11Native(void*, amf::AMFSurface** ppSurface,
                                              amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateSurfaceFromOpenGLNative(amf::AMF_SURFACE_FORMAT, amf::amf_handle,
                                                amf::AMFSurface** ppSurface,
                                                amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateSurfaceFromGrallocNative(amf::amf_handle, amf::AMFSurface** ppSurface,
                                                 amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateSurfaceFromOpenCLNative(amf::AMF_SURFACE_FORMAT, amf::amf_int32, amf::amf_int32,
                                                void**, amf::AMFSurface** ppSurface,
                                                amf::AMFSurfaceObserver*) override {
    return NoObject(ppSurface);
  }
  amf::AMF_RESULT CreateBufferFromOpenCLNative(void*, amf::amf_size, amf::AMFBuffer** ppBuffer) override {
    return NoObject(ppBuffer);
  }
  amf::AMF_RESULT GetCompute(amf::AMF_MEMORY_TYPE, amf::AMFCompute** ppCompute) override {
    return NoObject(ppCompute);
  }

 private:
  template <class T>
  static amf::AMF_RESULT NoObject(T** out) {
    if (out) *out = nullptr;
    return amf::AMF_NOT_IMPLEMENTED;
  }
};

// Everything of AMFComponent but decoding: no resizing, no output allocator, no optimisation.
template <class Interface>
class UnusedComponentMethods : public UnusedPropertyStorageExMethods<Interface> {
 public:
  amf::AMF_RESULT ReInit(amf::amf_int32, amf::amf_int32) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT SetOutputDataAllocatorCB(amf::AMFDataAllocatorCB*) override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
  amf::AMF_RESULT Optimize(amf::AMFComponentOptimizationCallback*) override {
    return amf::AMF_NOT_IMPLEMENTED;
  }
};

// Everything of AMFCaps but the acceleration type: no input or output capabilities.
template <class Interface>
class UnusedCapsMethods : public UnusedPropertyStorageMethods<Interface> {
 public:
  amf::AMF_RESULT GetInputCaps(amf::AMFIOCaps** input) override { return NoCaps(input); }
  amf::AMF_RESULT GetOutputCaps(amf::AMFIOCaps** output) override { return NoCaps(output); }

 private:
  static amf::AMF_RESULT NoCaps(amf::AMFIOCaps** out) {
    if (out) *out = nullptr;
    return amf::AMF_NOT_IMPLEMENTED;
  }
};

// Everything of AMFFactory but contexts, components, tracing and debugging objects.
template <class Interface>
class UnusedFactoryMethods : public Interface {
 public:
  amf::AMF_RESULT SetCacheFolder(const WCHAR*) override { return amf::AMF_NOT_IMPLEMENTED; }
  const WCHAR* GetCacheFolder() override { return nullptr; }
  amf::AMF_RESULT GetPrograms(amf::AMFPrograms** ppPrograms) override {
    if (ppPrograms) *ppPrograms = nullptr;
    return amf::AMF_NOT_IMPLEMENTED;
  }
};

// A trace that writes nowhere: levels read back as 0, writers are never enabled.
class SilentTrace : public amf::AMFTrace {
 public:
  // What a lookup of an unknown sample format name gives.
  static constexpr amf::AMF_AUDIO_FORMAT kNoAudioFormat = amf::AMF_AUDIO_FORMAT(-1);

  void TraceW(const WCHAR*, amf::amf_int32, amf::amf_int32, const WCHAR*, amf::amf_int32, const WCHAR*,
              ...) override {}
  void Trace(const WCHAR*, amf::amf_int32, amf::amf_int32, const WCHAR*, const WCHAR*, va_list*) override {}
  amf::amf_int32 SetGlobalLevel(amf::amf_int32) override { return 0; }
  amf::amf_int32 GetGlobalLevel() override { return 0; }
  amf::amf_bool EnableWriter(const WCHAR*, bool) override { return false; }
  amf::amf_bool WriterEnabled(const WCHAR*) override { return false; }
  amf::AMF_RESULT TraceEnableAsync(amf::amf_bool) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT TraceFlush() override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT SetPath(const WCHAR*) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::AMF_RESULT GetPath(WCHAR*, amf::amf_size*) override { return amf::AMF_NOT_IMPLEMENTED; }
  amf::amf_int32 SetWriterLevel(const WCHAR*, amf::amf_int32) override { return 0; }
  amf::amf_int32 GetWriterLevel(const WCHAR*) override { return 0; }
  amf::amf_int32 SetWriterLevelForScope(const WCHAR*, const WCHAR*, amf::amf_int32) override { return 0; }
  amf::amf_int32 GetWriterLevelForScope(const WCHAR*, const WCHAR*) override { return 0; }
  amf::amf_int32 GetIndentation() override { return 0; }
  void Indent(amf::amf_int32) override {}
  void RegisterWriter(const WCHAR*, amf::AMFTraceWriter*, amf::amf_bool) override {}
  void UnregisterWriter(const WCHAR*) override {}
  const WCHAR* GetResultText(amf::AMF_RESULT) override { return nullptr; }
  const WCHAR* SurfaceGetFormatName(const amf::AMF_SURFACE_FORMAT) override { return nullptr; }
  amf::AMF_SURFACE_FORMAT SurfaceGetFormatByName(const WCHAR*) override { return amf::AMF_SURFACE_UNKNOWN; }
  const WCHAR* GetMemoryTypeName(const amf::AMF_MEMORY_TYPE) override { return nullptr; }
  amf::AMF_MEMORY_TYPE GetMemoryTypeByName(const WCHAR*) override { return amf::AMF_MEMORY_UNKNOWN; }
  const WCHAR* GetSampleFormatName(const amf::AMF_AUDIO_FORMAT) override { return nullptr; }
  amf::AMF_AUDIO_FORMAT GetSampleFormatByName(const WCHAR*) override { return kNoAudioFormat; }
};

// Debugging switches that stay off.
class SwitchedOffDebug : public amf::AMFDebug {
 public:
  void EnablePerformanceMonitor(amf::amf_bool) override {}
  amf::amf_bool PerformanceMonitorEnabled() override { return false; }
  void AssertsEnable(amf::amf_bool) override {}
  amf::amf_bool AssertsEnabled() override { return false; }
};

}  // namespace amfrt

// The AMF runtime's interfaces, slot for slot as the runtime (amfrt64.dll, Windows x64) lays out
// their tables. Every virtual function below is a slot of the runtime, the ones the plug-in never
// calls included: a derived interface's slots follow its base's, so leaving one out moves every
// later one. Hence also:
// - no virtual destructors (the runtime's tables have none; a destructor would take one slot
//   under MSVC and two under GCC);
// - no overloaded virtual functions within one interface (MSVC orders such a pair in reverse of
//   its declaration, GCC keeps the declaration's order), so the two property-info lookups of
//   AMFPropertyStorageEx have names of their own;
// - methods may be added nowhere but here, and only as the runtime has them.
//
// Every interface derived from AMFInterface is reference counted: Acquire adds a reference,
// Release drops one and destroys the object at zero. Objects handed out through an
// out-parameter carry one reference for the receiver. AMFFactory, AMFTrace and AMFDebug belong
// to the runtime and live until it is unloaded.
//
// Threading: these are declarations; each implementation states its own contract.
#pragma once

#include <stdarg.h>

#include "platform/amf/types.h"

namespace amf {

// Types that the runtime's signatures name and the plug-in never uses.
struct AMFPropertyInfo;
class AMFPropertyStorageObserver;
class AMFBufferObserver;
class AMFSurfaceObserver;
class AMFAudioBuffer;
class AMFCompute;
class AMFComputeFactory;
class AMFComputeDevice;
class AMFDataAllocatorCB;
class AMFComponentOptimizationCallback;
class AMFPrograms;
class AMFTraceWriter;
class AMFContext;
class AMFPlane;

class AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0x9d872f34, 0x90dc, 0x4b93, {0xb6, 0xb2, 0x6c, 0xa3, 0x7c, 0x85, 0x25, 0xdb}};
  }
  virtual amf_long Acquire() = 0;
  virtual amf_long Release() = 0;
  virtual AMF_RESULT QueryInterface(const AMFGuid& interfaceId, void** ppInterface) = 0;

 protected:
  ~AMFInterface() = default;
};

class AMFPropertyStorage : public AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0xc7cec05b, 0xcfb9, 0x48af, {0xac, 0xe3, 0xf6, 0x8d, 0xf8, 0x39, 0x5f, 0xe3}};
  }
  virtual AMF_RESULT SetProperty(const WCHAR* name, AMFVariantStruct value) = 0;
  // AMF_NOT_FOUND when the property was never set.
  virtual AMF_RESULT GetProperty(const WCHAR* name, AMFVariantStruct* pValue) const = 0;
  virtual amf_bool HasProperty(const WCHAR* name) const = 0;
  virtual amf_size GetPropertyCount() const = 0;
  virtual AMF_RESULT GetPropertyAt(amf_size index, WCHAR* name, amf_size nameSize,
                                   AMFVariantStruct* pValue) const = 0;
  virtual AMF_RESULT Clear() = 0;
  virtual AMF_RESULT AddTo(AMFPropertyStorage* pDest, amf_bool overwrite, amf_bool deep) const = 0;
  virtual AMF_RESULT CopyTo(AMFPropertyStorage* pDest, amf_bool deep) const = 0;
  virtual void AddObserver(AMFPropertyStorageObserver* pObserver) = 0;
  virtual void RemoveObserver(AMFPropertyStorageObserver* pObserver) = 0;

 protected:
  ~AMFPropertyStorage() = default;
};

class AMFPropertyStorageEx : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0x16b8958d, 0xe943, 0x4a33, {0xa3, 0x5a, 0x88, 0x5a, 0xd8, 0x28, 0xf2, 0x67}};
  }
  virtual amf_size GetPropertiesInfoCount() const = 0;
  // The runtime's pair of GetPropertyInfo overloads, by name then by index.
  virtual AMF_RESULT GetPropertyInfoByName(const WCHAR* name, const AMFPropertyInfo** ppInfo) const = 0;
  virtual AMF_RESULT GetPropertyInfoAt(amf_size index, const AMFPropertyInfo** ppInfo) const = 0;
  virtual AMF_RESULT ValidateProperty(const WCHAR* name, AMFVariantStruct value,
                                      AMFVariantStruct* pOutValidated) const = 0;

 protected:
  ~AMFPropertyStorageEx() = default;
};

class AMFData : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0xa1159bf6, 0x9104, 0x4107, {0x8e, 0xaa, 0xc5, 0x3d, 0x5d, 0xba, 0xc5, 0x11}};
  }
  virtual AMF_MEMORY_TYPE GetMemoryType() = 0;
  virtual AMF_RESULT Duplicate(AMF_MEMORY_TYPE type, AMFData** ppData) = 0;
  virtual AMF_RESULT Convert(AMF_MEMORY_TYPE type) = 0;
  virtual AMF_RESULT Interop(AMF_MEMORY_TYPE type) = 0;
  virtual AMF_DATA_TYPE GetDataType() = 0;
  virtual amf_bool IsReusable() = 0;
  virtual void SetPts(amf_pts pts) = 0;
  virtual amf_pts GetPts() = 0;
  virtual void SetDuration(amf_pts duration) = 0;
  virtual amf_pts GetDuration() = 0;

 protected:
  ~AMFData() = default;
};

// AMFBuffer and AMFSurface declare observer methods of their own, which hide the property
// storage's of the same names: both pairs are slots of the runtime's tables, so the hiding is
// the layout's, not an oversight.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#endif

class AMFBuffer : public AMFData {
 public:
  static constexpr AMFGuid IID() {
    return {0xb04b7248, 0xb6f0, 0x4321, {0xb6, 0x91, 0xba, 0xa4, 0x74, 0x0f, 0x9f, 0xcb}};
  }
  virtual AMF_RESULT SetSize(amf_size newSize) = 0;
  virtual amf_size GetSize() = 0;
  // Host-memory bytes of the buffer, GetSize() of them.
  virtual void* GetNative() = 0;
  // The buffer's own observers; they hide the property storage's, which stay in their slots.
  virtual void AddObserver(AMFBufferObserver* pObserver) = 0;
  virtual void RemoveObserver(AMFBufferObserver* pObserver) = 0;

 protected:
  ~AMFBuffer() = default;
};

class AMFPlane : public AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0xbede1aa6, 0xd8fa, 0x4625, {0x94, 0x65, 0x6c, 0x82, 0xc4, 0x37, 0x71, 0x2e}};
  }
  virtual AMF_PLANE_TYPE GetType() = 0;
  // For DX9 memory an IDirect3DSurface9*, for DX11 memory an ID3D11Texture2D*; the
  // plane does not add a reference for the caller.
  virtual void* GetNative() = 0;
  virtual amf_int32 GetPixelSizeInBytes() = 0;
  virtual amf_int32 GetOffsetX() = 0;
  virtual amf_int32 GetOffsetY() = 0;
  virtual amf_int32 GetWidth() = 0;
  virtual amf_int32 GetHeight() = 0;
  // Bytes from the start of one row of the plane to the start of the next.
  virtual amf_int32 GetHPitch() = 0;
  // Rows from the start of the plane's memory to the start of the next plane's.
  virtual amf_int32 GetVPitch() = 0;
  virtual bool IsTiled() = 0;

 protected:
  ~AMFPlane() = default;
};

class AMFSurface : public AMFData {
 public:
  static constexpr AMFGuid IID() {
    return {0x3075dbe3, 0x8718, 0x4cfa, {0x86, 0xfb, 0x21, 0x14, 0xc0, 0xa5, 0xa4, 0x51}};
  }
  virtual AMF_SURFACE_FORMAT GetFormat() = 0;
  virtual amf_size GetPlanesCount() = 0;
  // Planes are owned by their surface: no reference is added for the caller, and a
  // plane lives as long as its surface.
  virtual AMFPlane* GetPlaneAt(amf_size index) = 0;
  virtual AMFPlane* GetPlane(AMF_PLANE_TYPE type) = 0;
  virtual AMF_FRAME_TYPE GetFrameType() = 0;
  virtual void SetFrameType(AMF_FRAME_TYPE type) = 0;
  virtual AMF_RESULT SetCrop(amf_int32 x, amf_int32 y, amf_int32 width, amf_int32 height) = 0;
  virtual AMF_RESULT CopySurfaceRegion(AMFSurface* pDest, amf_int32 dstX, amf_int32 dstY, amf_int32 srcX,
                                       amf_int32 srcY, amf_int32 width, amf_int32 height) = 0;
  // The surface's own observers; they hide the property storage's, which stay in their slots.
  virtual void AddObserver(AMFSurfaceObserver* pObserver) = 0;
  virtual void RemoveObserver(AMFSurfaceObserver* pObserver) = 0;

 protected:
  ~AMFSurface() = default;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

class AMFContext : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0xa76a13f0, 0xd80e, 0x4fcc, {0xb5, 0x08, 0x65, 0xd0, 0xb5, 0x2e, 0xd9, 0xee}};
  }
  virtual AMF_RESULT Terminate() = 0;

  // The device is borrowed; a null Direct3D 9 device asks the runtime to make its own.
  virtual AMF_RESULT InitDX9(void* pDX9Device) = 0;
  virtual void* GetDX9Device(AMF_DX_VERSION dxVersionRequired) = 0;
  virtual AMF_RESULT LockDX9() = 0;
  virtual AMF_RESULT UnlockDX9() = 0;

  virtual AMF_RESULT InitDX11(void* pDX11Device, AMF_DX_VERSION dxVersionRequired) = 0;
  virtual void* GetDX11Device(AMF_DX_VERSION dxVersionRequired) = 0;
  virtual AMF_RESULT LockDX11() = 0;
  virtual AMF_RESULT UnlockDX11() = 0;

  virtual AMF_RESULT InitOpenCL(void* pCommandQueue) = 0;
  virtual void* GetOpenCLContext() = 0;
  virtual void* GetOpenCLCommandQueue() = 0;
  virtual void* GetOpenCLDeviceID() = 0;
  virtual AMF_RESULT GetOpenCLComputeFactory(AMFComputeFactory** ppFactory) = 0;
  virtual AMF_RESULT InitOpenCLEx(AMFComputeDevice* pDevice) = 0;
  virtual AMF_RESULT LockOpenCL() = 0;
  virtual AMF_RESULT UnlockOpenCL() = 0;

  virtual AMF_RESULT InitOpenGL(amf_handle hOpenGLContext, amf_handle hWindow, amf_handle hDC) = 0;
  virtual amf_handle GetOpenGLContext() = 0;
  virtual amf_handle GetOpenGLDrawable() = 0;
  virtual AMF_RESULT LockOpenGL() = 0;
  virtual AMF_RESULT UnlockOpenGL() = 0;

  virtual AMF_RESULT InitXV(void* pXVDevice) = 0;
  virtual void* GetXVDevice() = 0;
  virtual AMF_RESULT LockXV() = 0;
  virtual AMF_RESULT UnlockXV() = 0;

  virtual AMF_RESULT InitGralloc(void* pGrallocDevice) = 0;
  virtual void* GetGrallocDevice() = 0;
  virtual AMF_RESULT LockGralloc() = 0;
  virtual AMF_RESULT UnlockGralloc() = 0;

  virtual AMF_RESULT AllocBuffer(AMF_MEMORY_TYPE type, amf_size size, AMFBuffer** ppBuffer) = 0;
  virtual AMF_RESULT AllocSurface(AMF_MEMORY_TYPE type, AMF_SURFACE_FORMAT format, amf_int32 width,
                                  amf_int32 height, AMFSurface** ppSurface) = 0;
  virtual AMF_RESULT AllocAudioBuffer(AMF_MEMORY_TYPE type, AMF_AUDIO_FORMAT format, amf_int32 samples,
                                      amf_int32 sampleRate, amf_int32 channels,
                                      AMFAudioBuffer** ppAudioBuffer) = 0;
  virtual AMF_RESULT CreateBufferFromHostNative(void* pHostBuffer, amf_size size, AMFBuffer** ppBuffer,
                                                AMFBufferObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromHostNative(AMF_SURFACE_FORMAT format, amf_int32 width, amf_int32 height,
                                                 amf_int32 hPitch, amf_int32 vPitch, void* pData,
                                                 AMFSurface** ppSurface, AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromDX9Native(void* pDX9Surface, AMFSurface** ppSurface,
                                                AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromDX11Native(void* pDX11Surface, AMFSurface** ppSurface,
                                                 AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromOpenGLNative(AMF_SURFACE_FORMAT format, amf_handle hGLTextureID,
                                                   AMFSurface** ppSurface, AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromGrallocNative(amf_handle hGrallocSurface, AMFSurface** ppSurface,
                                                    AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateSurfaceFromOpenCLNative(AMF_SURFACE_FORMAT format, amf_int32 width,
                                                   amf_int32 height, void** pClPlanes, AMFSurface** ppSurface,
                                                   AMFSurfaceObserver* pObserver) = 0;
  virtual AMF_RESULT CreateBufferFromOpenCLNative(void* pCLBuffer, amf_size size, AMFBuffer** ppBuffer) = 0;
  virtual AMF_RESULT GetCompute(AMF_MEMORY_TYPE type, AMFCompute** ppCompute) = 0;

 protected:
  ~AMFContext() = default;
};

class AMFIOCaps : public AMFInterface {
 public:
  virtual void GetWidthRange(amf_int32* minWidth, amf_int32* maxWidth) const = 0;
  virtual void GetHeightRange(amf_int32* minHeight, amf_int32* maxHeight) const = 0;
  virtual amf_int32 GetVertAlign() const = 0;
  virtual amf_int32 GetNumOfFormats() const = 0;
  virtual AMF_RESULT GetFormatAt(amf_int32 index, AMF_SURFACE_FORMAT* format, amf_bool* native) const = 0;
  virtual amf_int32 GetNumOfMemoryTypes() const = 0;
  virtual AMF_RESULT GetMemoryTypeAt(amf_int32 index, AMF_MEMORY_TYPE* memType, amf_bool* native) const = 0;
  virtual amf_bool IsInterlacedSupported() const = 0;

 protected:
  ~AMFIOCaps() = default;
};

// A component's capabilities. The runtime declares no interface id for it.
class AMFCaps : public AMFPropertyStorage {
 public:
  virtual AMF_ACCELERATION_TYPE GetAccelerationType() const = 0;
  virtual AMF_RESULT GetInputCaps(AMFIOCaps** input) = 0;
  virtual AMF_RESULT GetOutputCaps(AMFIOCaps** output) = 0;

 protected:
  ~AMFCaps() = default;
};

class AMFComponent : public AMFPropertyStorageEx {
 public:
  static constexpr AMFGuid IID() {
    return {0x8b51e5e4, 0x455d, 0x4034, {0xa7, 0x46, 0xde, 0x1b, 0xed, 0xc3, 0xc4, 0x06}};
  }
  virtual AMF_RESULT Init(AMF_SURFACE_FORMAT format, amf_int32 width, amf_int32 height) = 0;
  virtual AMF_RESULT ReInit(amf_int32 width, amf_int32 height) = 0;
  virtual AMF_RESULT Terminate() = 0;
  // No more input will come: every pending picture is output, then QueryOutput gives AMF_EOF.
  virtual AMF_RESULT Drain() = 0;
  // Discards all input and every picture not yet taken; the component stays initialised.
  virtual AMF_RESULT Flush() = 0;
  // AMF_INPUT_FULL or AMF_DECODER_NO_FREE_SURFACES: not taken, submit again later.
  virtual AMF_RESULT SubmitInput(AMFData* pData) = 0;
  // AMF_OK with a surface, AMF_REPEAT while nothing is ready, AMF_EOF after a drain.
  virtual AMF_RESULT QueryOutput(AMFData** ppData) = 0;
  virtual AMFContext* GetContext() = 0;
  virtual AMF_RESULT SetOutputDataAllocatorCB(AMFDataAllocatorCB* callback) = 0;
  virtual AMF_RESULT GetCaps(AMFCaps** ppCaps) = 0;
  virtual AMF_RESULT Optimize(AMFComponentOptimizationCallback* pCallback) = 0;

 protected:
  ~AMFComponent() = default;
};

// The runtime's tracing; the plug-in fetches it when it binds and calls nothing on it.
class AMFTrace {
 public:
  virtual void TraceW(const WCHAR* src_path, amf_int32 line, amf_int32 level, const WCHAR* scope,
                      amf_int32 countArgs, const WCHAR* format, ...) = 0;
  virtual void Trace(const WCHAR* src_path, amf_int32 line, amf_int32 level, const WCHAR* scope,
                     const WCHAR* message, va_list* pArglist) = 0;
  virtual amf_int32 SetGlobalLevel(amf_int32 level) = 0;
  virtual amf_int32 GetGlobalLevel() = 0;
  virtual amf_bool EnableWriter(const WCHAR* writerID, bool enable) = 0;
  virtual amf_bool WriterEnabled(const WCHAR* writerID) = 0;
  virtual AMF_RESULT TraceEnableAsync(amf_bool enable) = 0;
  virtual AMF_RESULT TraceFlush() = 0;
  virtual AMF_RESULT SetPath(const WCHAR* path) = 0;
  virtual AMF_RESULT GetPath(WCHAR* path, amf_size* pSize) = 0;
  virtual amf_int32 SetWriterLevel(const WCHAR* writerID, amf_int32 level) = 0;
  virtual amf_int32 GetWriterLevel(const WCHAR* writerID) = 0;
  virtual amf_int32 SetWriterLevelForScope(const WCHAR* writerID, const WCHAR* scope, amf_int32 level) = 0;
  virtual amf_int32 GetWriterLevelForScope(const WCHAR* writerID, const WCHAR* scope) = 0;
  virtual amf_int32 GetIndentation() = 0;
  virtual void Indent(amf_int32 addIndent) = 0;
  virtual void RegisterWriter(const WCHAR* writerID, AMFTraceWriter* pWriter, amf_bool enable) = 0;
  virtual void UnregisterWriter(const WCHAR* writerID) = 0;
  virtual const WCHAR* GetResultText(AMF_RESULT res) = 0;
  virtual const WCHAR* SurfaceGetFormatName(const AMF_SURFACE_FORMAT eSurfaceFormat) = 0;
  virtual AMF_SURFACE_FORMAT SurfaceGetFormatByName(const WCHAR* name) = 0;
  virtual const WCHAR* GetMemoryTypeName(const AMF_MEMORY_TYPE memoryType) = 0;
  virtual AMF_MEMORY_TYPE GetMemoryTypeByName(const WCHAR* name) = 0;
  virtual const WCHAR* GetSampleFormatName(const AMF_AUDIO_FORMAT eFormat) = 0;
  virtual AMF_AUDIO_FORMAT GetSampleFormatByName(const WCHAR* name) = 0;

 protected:
  ~AMFTrace() = default;
};

// The runtime's debugging switches; fetched when binding, never called.
class AMFDebug {
 public:
  virtual void EnablePerformanceMonitor(amf_bool enable) = 0;
  virtual amf_bool PerformanceMonitorEnabled() = 0;
  virtual void AssertsEnable(amf_bool enable) = 0;
  virtual amf_bool AssertsEnabled() = 0;

 protected:
  ~AMFDebug() = default;
};

// The runtime's factory. It is not reference counted.
class AMFFactory {
 public:
  virtual AMF_RESULT CreateContext(AMFContext** ppContext) = 0;
  virtual AMF_RESULT CreateComponent(AMFContext* pContext, const WCHAR* id, AMFComponent** ppComponent) = 0;
  virtual AMF_RESULT SetCacheFolder(const WCHAR* path) = 0;
  virtual const WCHAR* GetCacheFolder() = 0;
  virtual AMF_RESULT GetDebug(AMFDebug** ppDebug) = 0;
  virtual AMF_RESULT GetTrace(AMFTrace** ppTrace) = 0;
  virtual AMF_RESULT GetPrograms(AMFPrograms** ppPrograms) = 0;

 protected:
  ~AMFFactory() = default;
};

// Exports of amfrt64.dll, looked up by name.
typedef AMF_RESULT (*AMFInit_Fn)(amf_uint64 version, AMFFactory** ppFactory);
typedef AMF_RESULT (*AMFQueryVersion_Fn)(amf_uint64* pVersion);
#define AMF_INIT_FUNCTION_NAME "AMFInit"
#define AMF_QUERY_VERSION_FUNCTION_NAME "AMFQueryVersion"
#define AMF_DLL_NAME W("amfrt64.dll")

// The plug-in's own byte stream, which its parsers read (the runtime has no part in it).
class AMFDataStream : public AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0xDB08FE70, 0xB743, 0x4C26, {0xB2, 0x77, 0xA5, 0xC8, 0xE8, 0x14, 0xDA, 0x04}};
  }
  virtual AMF_RESULT Open(const WCHAR* url, AMF_STREAM_OPEN openType, AMF_FILE_SHARE shareType) = 0;
  virtual AMF_RESULT Close() = 0;
  virtual AMF_RESULT Read(void* pData, amf_size size, amf_int64* pRead) = 0;
  virtual AMF_RESULT Write(const void* pData, amf_size size, amf_int64* pWritten) = 0;
  virtual AMF_RESULT Seek(AMF_SEEK_ORIGIN origin, amf_int64 position, amf_int64* pNewPosition) = 0;
  virtual AMF_RESULT GetPosition(amf_int64* pPosition) = 0;
  virtual AMF_RESULT GetSize(amf_int64* pSize) = 0;
  virtual amf_bool IsSeekable() = 0;

 protected:
  ~AMFDataStream() = default;
};

}  // namespace amf

// The AMF interfaces that the plug-in calls and the runtime implements. Every
// interface derived from AMFInterface is reference counted: Acquire adds a reference,
// Release drops one and destroys the object at zero. Objects handed out through an
// out-parameter carry one reference for the receiver.
#pragma once

#include "platform/amf/types.h"

namespace amf {

class AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0x9D872F34, 0x90DC, 0x4B93, {0xB6, 0xB2, 0x6C, 0xA3, 0x7C, 0x85, 0x25, 0xDB}};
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
    return {0x6F2B1D6C, 0x35A1, 0x4E0B, {0x91, 0x5F, 0x2E, 0x41, 0x7A, 0x0C, 0x63, 0x21}};
  }
  virtual AMF_RESULT SetProperty(const WCHAR* name, AMFVariantStruct value) = 0;
  // AMF_NOT_FOUND when the property was never set.
  virtual AMF_RESULT GetProperty(const WCHAR* name, AMFVariantStruct* pValue) const = 0;
  virtual amf_bool HasProperty(const WCHAR* name) const = 0;

 protected:
  ~AMFPropertyStorage() = default;
};

class AMFData : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0xA1159BF6, 0x9104, 0x4107, {0x8E, 0xAA, 0xC5, 0x3D, 0x5D, 0xBA, 0xC5, 0x11}};
  }
  virtual AMF_MEMORY_TYPE GetMemoryType() = 0;
  virtual AMF_DATA_TYPE GetDataType() = 0;
  virtual void SetPts(amf_pts pts) = 0;
  virtual amf_pts GetPts() = 0;

 protected:
  ~AMFData() = default;
};

class AMFBuffer : public AMFData {
 public:
  static constexpr AMFGuid IID() {
    return {0xB04B7248, 0xB6F0, 0x4321, {0xB6, 0x91, 0xBA, 0xA4, 0x74, 0x0F, 0x9F, 0xCB}};
  }
  virtual amf_size GetSize() = 0;
  // Host-memory bytes of the buffer, GetSize() of them.
  virtual void* GetNative() = 0;

 protected:
  ~AMFBuffer() = default;
};

class AMFPlane : public AMFInterface {
 public:
  static constexpr AMFGuid IID() {
    return {0xBEDE1AA6, 0xD8FA, 0x4625, {0x94, 0x65, 0x6C, 0x82, 0xC4, 0x37, 0x71, 0x2E}};
  }
  virtual AMF_PLANE_TYPE GetType() = 0;
  // For DX9 memory an IDirect3DSurface9*, for DX11 memory an ID3D11Texture2D*; the
  // plane does not add a reference for the caller.
  virtual void* GetNative() = 0;
  virtual amf_int32 GetWidth() = 0;
  virtual amf_int32 GetHeight() = 0;
  // Bytes from the start of one row of the plane to the start of the next.
  virtual amf_int32 GetHPitch() = 0;

 protected:
  ~AMFPlane() = default;
};

class AMFSurface : public AMFData {
 public:
  static constexpr AMFGuid IID() {
    return {0x3075DBE3, 0x8718, 0x4CFA, {0x86, 0xFB, 0x21, 0x14, 0xC0, 0xA5, 0xA4, 0x51}};
  }
  virtual AMF_SURFACE_FORMAT GetFormat() = 0;
  virtual amf_size GetPlanesCount() = 0;
  // Planes are owned by their surface: no reference is added for the caller, and a
  // plane lives as long as its surface.
  virtual AMFPlane* GetPlaneAt(amf_size index) = 0;
  virtual AMFPlane* GetPlane(AMF_PLANE_TYPE type) = 0;

 protected:
  ~AMFSurface() = default;
};

class AMFCaps : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0x7D75B1F4, 0x2C7A, 0x4B70, {0x9A, 0x44, 0x5D, 0x1B, 0x8E, 0x03, 0x36, 0x42}};
  }
  virtual AMF_ACCELERATION_TYPE GetAccelerationType() const = 0;

 protected:
  ~AMFCaps() = default;
};

class AMFContext;

class AMFComponent : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0x8B51E5E4, 0x455D, 0x4034, {0xA7, 0x46, 0xDE, 0x1B, 0xED, 0xC3, 0xC4, 0x06}};
  }
  virtual AMF_RESULT Init(AMF_SURFACE_FORMAT format, amf_int32 width, amf_int32 height) = 0;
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
  virtual AMF_RESULT GetCaps(AMFCaps** ppCaps) = 0;

 protected:
  ~AMFComponent() = default;
};

class AMFContext : public AMFPropertyStorage {
 public:
  static constexpr AMFGuid IID() {
    return {0xA76A13F0, 0xD80E, 0x4FCC, {0xB5, 0x8F, 0x3A, 0x17, 0x49, 0x8B, 0x0C, 0x2A}};
  }
  virtual AMF_RESULT Terminate() = 0;
  // The device is borrowed; a null Direct3D 9 device asks the runtime to make its own.
  virtual AMF_RESULT InitDX9(void* pDX9Device) = 0;
  virtual void* GetDX9Device(AMF_DX_VERSION dxVersionRequired) = 0;
  virtual AMF_RESULT InitDX11(void* pDX11Device, AMF_DX_VERSION dxVersionRequired) = 0;
  virtual void* GetDX11Device(AMF_DX_VERSION dxVersionRequired) = 0;
  virtual AMF_RESULT AllocBuffer(AMF_MEMORY_TYPE type, amf_size size, AMFBuffer** ppBuffer) = 0;
  virtual AMF_RESULT AllocSurface(AMF_MEMORY_TYPE type, AMF_SURFACE_FORMAT format, amf_int32 width,
                                  amf_int32 height, AMFSurface** ppSurface) = 0;

 protected:
  ~AMFContext() = default;
};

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

// Diagnostics objects of the runtime. The plug-in fetches them when it binds and
// calls nothing on them.
class AMFTrace;
class AMFDebug;

// The runtime's factory is owned by the runtime and lives until it is unloaded; it
// is not reference counted.
class AMFFactory {
 public:
  virtual AMF_RESULT CreateContext(AMFContext** ppContext) = 0;
  virtual AMF_RESULT CreateComponent(AMFContext* pContext, const WCHAR* id, AMFComponent** ppComponent) = 0;
  virtual AMF_RESULT GetTrace(AMFTrace** ppTrace) = 0;
  virtual AMF_RESULT GetDebug(AMFDebug** ppDebug) = 0;

 protected:
  ~AMFFactory() = default;
};

// Exports of amfrt64.dll, looked up by name.
typedef AMF_RESULT (*AMFInit_Fn)(amf_uint64 version, AMFFactory** ppFactory);
typedef AMF_RESULT (*AMFQueryVersion_Fn)(amf_uint64* pVersion);
#define AMF_INIT_FUNCTION_NAME "AMFInit"
#define AMF_QUERY_VERSION_FUNCTION_NAME "AMFQueryVersion"
#define AMF_DLL_NAME W("amfrt64.dll")

}  // namespace amf

// AMF runtime types: result codes, enumerations, interface ids and variants, as the
// plug-in and the runtime exchange them. Declared here from the plug-in's own needs;
// the runtime stand-in is built from the same header, so both sides share one ABI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace amf {

typedef int64_t amf_int64;
typedef int32_t amf_int32;
typedef uint32_t amf_uint32;
typedef uint64_t amf_uint64;
typedef uint8_t amf_uint8;
typedef size_t amf_size;
typedef int32_t amf_long;
typedef bool amf_bool;
typedef int64_t amf_pts;  // in the runtime's units; the plug-in never converts times

// Version word given to AMFInit: major, minor, release and build in 16 bits each.
constexpr amf_uint64 MakeFullVersion(amf_uint64 major, amf_uint64 minor, amf_uint64 release,
                                     amf_uint64 build) {
  return (major << 48) | (minor << 32) | (release << 16) | build;
}
constexpr amf_uint64 AMF_FULL_VERSION = MakeFullVersion(1, 4, 28, 0);

enum AMF_RESULT : amf_int32 {
  AMF_OK = 0,
  AMF_FAIL = 1,
  AMF_UNEXPECTED = 2,
  AMF_INVALID_ARG = 4,
  AMF_OUT_OF_MEMORY = 6,
  AMF_INVALID_POINTER = 7,
  AMF_NO_INTERFACE = 8,
  AMF_NOT_SUPPORTED = 10,
  AMF_NOT_FOUND = 11,
  AMF_ALREADY_INITIALIZED = 12,
  AMF_NOT_INITIALIZED = 13,
  AMF_EOF = 23,
  AMF_REPEAT = 24,
  AMF_INPUT_FULL = 25,
  AMF_DECODER_NO_FREE_SURFACES = 35,
  AMF_NEED_MORE_INPUT = 44,
};

enum AMF_MEMORY_TYPE : amf_int32 {
  AMF_MEMORY_UNKNOWN = 0,
  AMF_MEMORY_HOST = 1,
  AMF_MEMORY_DX9 = 2,
  AMF_MEMORY_DX11 = 3,
};

enum AMF_SURFACE_FORMAT : amf_int32 {
  AMF_SURFACE_UNKNOWN = 0,
  AMF_SURFACE_NV12 = 1,
  AMF_SURFACE_P010 = 10,
};

enum AMF_PLANE_TYPE : amf_int32 {
  AMF_PLANE_UNKNOWN = 0,
  AMF_PLANE_PACKED = 1,
  AMF_PLANE_Y = 2,
  AMF_PLANE_UV = 3,
};

enum AMF_DATA_TYPE : amf_int32 {
  AMF_DATA_BUFFER = 0,
  AMF_DATA_SURFACE = 1,
};

enum AMF_DX_VERSION : amf_int32 {
  AMF_DX9 = 90,
  AMF_DX11_0 = 110,
};

enum AMF_ACCELERATION_TYPE : amf_int32 {
  AMF_ACCEL_NOT_SUPPORTED = -1,
  AMF_ACCEL_HARDWARE = 0,
  AMF_ACCEL_GPU = 1,
  AMF_ACCEL_SOFTWARE = 2,
};

// Values of the decoder's "TimestampMode" property.
enum AMF_TIMESTAMP_MODE : amf_int64 {
  AMF_TS_PRESENTATION = 0,
  AMF_TS_SORT = 1,
  AMF_TS_DECODE = 2,
};

enum AMF_SEEK_ORIGIN : amf_int32 {
  AMF_SEEK_BEGIN = 0,
  AMF_SEEK_CURRENT = 1,
  AMF_SEEK_END = 2,
};

enum AMF_STREAM_OPEN : amf_int32 {
  AMFSO_READ = 0,
  AMFSO_WRITE = 1,
  AMFSO_READ_WRITE = 2,
  AMFSO_APPEND = 3,
};

enum AMF_FILE_SHARE : amf_int32 {
  AMFFS_EXCLUSIVE = 0,
  AMFFS_SHARE_READ = 1,
  AMFFS_SHARE_WRITE = 2,
  AMFFS_SHARE_DELETE = 4,
};

struct AMFGuid {
  amf_uint32 data1;
  uint16_t data2;
  uint16_t data3;
  amf_uint8 data4[8];

  bool operator==(const AMFGuid& other) const {
    if (data1 != other.data1 || data2 != other.data2 || data3 != other.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (data4[i] != other.data4[i]) return false;
    return true;
  }
  bool operator!=(const AMFGuid& other) const { return !(*this == other); }
};

class AMFInterface;

enum AMF_VARIANT_TYPE : amf_int32 {
  AMF_VARIANT_EMPTY = 0,
  AMF_VARIANT_BOOL = 1,
  AMF_VARIANT_INT64 = 2,
  AMF_VARIANT_DOUBLE = 3,
  AMF_VARIANT_INTERFACE = 12,
};

// A property value. An interface value is borrowed by the call that receives it;
// storage that keeps it takes a reference of its own.
struct AMFVariantStruct {
  AMF_VARIANT_TYPE type;
  union {
    amf_bool boolValue;
    amf_int64 int64Value;
    double doubleValue;
    AMFInterface* pInterface;
  };
};

inline AMFVariantStruct VariantInt64(amf_int64 value) {
  AMFVariantStruct v{};
  v.type = AMF_VARIANT_INT64;
  v.int64Value = value;
  return v;
}

inline AMFVariantStruct VariantInterface(AMFInterface* value) {
  AMFVariantStruct v{};
  v.type = AMF_VARIANT_INTERFACE;
  v.pInterface = value;
  return v;
}

}  // namespace amf

namespace amf {

// Property names of the decoder components.
#define AMF_TIMESTAMP_MODE W("TimestampMode")
#define AMF_VIDEO_DECODER_EXTRADATA W("ExtraData")

// Decoder component identifiers.
#define AMFVideoDecoderUVD_H264_AVC W("AMFVideoDecoderUVD_H264_AVC")
#define AMFVideoDecoderHW_H265_HEVC W("AMFVideoDecoderHW_H265_HEVC")
#define AMFVideoDecoderHW_H265_MAIN10 W("AMFVideoDecoderHW_H265_MAIN10")
#define AMFVideoDecoderHW_AV1 W("AMFVideoDecoderHW_AV1")
#define AMFVideoDecoderUVD_MPEG2 W("AMFVideoDecoderUVD_MPEG2")

}  // namespace amf

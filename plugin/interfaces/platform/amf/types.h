// AMF runtime types: scalar types, result codes, enumerations, records and property values,
// laid out as the runtime (amfrt64.dll, Windows x64) exchanges them. Every value and every
// record size and offset here is the runtime's; the plug-in and the runtime stand-in are built
// from this header, so nothing may be moved or renumbered to suit either of them.
//
// The C headers are used on purpose: this header is also laid out under MSVC's ABI by a
// compiler that has no C++ library for that target.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

namespace amf {

typedef int64_t amf_int64;
typedef int32_t amf_int32;
typedef int16_t amf_int16;
typedef int8_t amf_int8;
typedef uint64_t amf_uint64;
typedef uint32_t amf_uint32;
typedef uint16_t amf_uint16;
typedef uint8_t amf_uint8;
typedef size_t amf_size;
// 32 bits in both builds: the runtime's `long` of Windows.
typedef LONG amf_long;
typedef bool amf_bool;
typedef float amf_float;
typedef double amf_double;
typedef void* amf_handle;
typedef amf_int64 amf_pts;  // in the runtime's units; the plug-in never converts times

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
  AMF_ACCESS_DENIED = 3,
  AMF_INVALID_ARG = 4,
  AMF_OUT_OF_RANGE = 5,
  AMF_OUT_OF_MEMORY = 6,
  AMF_INVALID_POINTER = 7,
  AMF_NO_INTERFACE = 8,
  AMF_NOT_IMPLEMENTED = 9,
  AMF_NOT_SUPPORTED = 10,
  AMF_NOT_FOUND = 11,
  AMF_ALREADY_INITIALIZED = 12,
  AMF_NOT_INITIALIZED = 13,
  AMF_INVALID_FORMAT = 14,
  AMF_WRONG_STATE = 15,
  AMF_FILE_NOT_OPEN = 16,
  AMF_NO_DEVICE = 17,
  AMF_DIRECTX_FAILED = 18,
  AMF_OPENCL_FAILED = 19,
  AMF_GLX_FAILED = 20,
  AMF_XV_FAILED = 21,
  AMF_ALSA_FAILED = 22,
  AMF_EOF = 23,
  AMF_REPEAT = 24,
  AMF_INPUT_FULL = 25,
  AMF_RESOLUTION_CHANGED = 26,
  AMF_RESOLUTION_UPDATED = 27,
  AMF_INVALID_DATA_TYPE = 28,
  AMF_INVALID_RESOLUTION = 29,
  AMF_CODEC_NOT_SUPPORTED = 30,
  AMF_SURFACE_FORMAT_NOT_SUPPORTED = 31,
  AMF_SURFACE_MUST_BE_SHARED = 32,
  AMF_DECODER_NOT_PRESENT = 33,
  AMF_DECODER_SURFACE_ALLOCATION_FAILED = 34,
  AMF_DECODER_NO_FREE_SURFACES = 35,
  AMF_ENCODER_NOT_PRESENT = 36,
  AMF_DEM_ERROR = 37,
  AMF_DEM_PROPERTY_READONLY = 38,
  AMF_DEM_REMOTE_DISPLAY_CREATE_FAILED = 39,
  AMF_DEM_START_ENCODING_FAILED = 40,
  AMF_DEM_QUERY_OUTPUT_FAILED = 41,
  AMF_TAN_CLIPPING_WAS_REQUIRED = 42,
  AMF_TAN_UNSUPPORTED_VERSION = 43,
  AMF_NEED_MORE_INPUT = 44,
};

enum AMF_DATA_TYPE : amf_int32 {
  AMF_DATA_BUFFER = 0,
  AMF_DATA_SURFACE = 1,
  AMF_DATA_AUDIO_BUFFER = 2,
  AMF_DATA_USER = 1000,
};

enum AMF_MEMORY_TYPE : amf_int32 {
  AMF_MEMORY_UNKNOWN = 0,
  AMF_MEMORY_HOST = 1,
  AMF_MEMORY_DX9 = 2,
  AMF_MEMORY_DX11 = 3,
  AMF_MEMORY_OPENCL = 4,
  AMF_MEMORY_OPENGL = 5,
  AMF_MEMORY_XV = 6,
  AMF_MEMORY_GRALLOC = 7,
  AMF_MEMORY_COMPUTE_FOR_DX9 = 8,
  AMF_MEMORY_COMPUTE_FOR_DX11 = 9,
  AMF_MEMORY_VULKAN = 10,
  AMF_MEMORY_DX12 = 11,
};

enum AMF_DX_VERSION : amf_int32 {
  AMF_DX9 = 90,
  AMF_DX9_EX = 91,
  AMF_DX11_0 = 110,
  AMF_DX11_1 = 111,
  AMF_DX12 = 120,
};

enum AMF_SURFACE_FORMAT : amf_int32 {
  AMF_SURFACE_UNKNOWN = 0,
  AMF_SURFACE_NV12 = 1,
  AMF_SURFACE_YV12 = 2,
  AMF_SURFACE_BGRA = 3,
  AMF_SURFACE_ARGB = 4,
  AMF_SURFACE_RGBA = 5,
  AMF_SURFACE_GRAY8 = 6,
  AMF_SURFACE_YUV420P = 7,
  AMF_SURFACE_U8V8 = 8,
  AMF_SURFACE_YUY2 = 9,
  AMF_SURFACE_P010 = 10,
  AMF_SURFACE_RGBA_F16 = 11,
  AMF_SURFACE_UYVY = 12,
  AMF_SURFACE_R10G10B10A2 = 13,
  AMF_SURFACE_Y210 = 14,
  AMF_SURFACE_AYUV = 15,
  AMF_SURFACE_Y410 = 16,
  AMF_SURFACE_Y416 = 17,
  AMF_SURFACE_GRAY32 = 18,
  AMF_SURFACE_P012 = 19,
  AMF_SURFACE_P016 = 20,
  AMF_SURFACE_FIRST = AMF_SURFACE_NV12,
  AMF_SURFACE_LAST = AMF_SURFACE_P016,
};

// Frame structure flags and their combinations.
enum AMF_FRAME_TYPE : amf_int32 {
  AMF_FRAME_STEREO_FLAG = 0x10000000,
  AMF_FRAME_LEFT_FLAG = AMF_FRAME_STEREO_FLAG | 0x20000000,
  AMF_FRAME_RIGHT_FLAG = AMF_FRAME_STEREO_FLAG | 0x40000000,
  AMF_FRAME_BOTH_FLAG = AMF_FRAME_LEFT_FLAG | AMF_FRAME_RIGHT_FLAG,
  AMF_FRAME_INTERLEAVED_FLAG = 0x01000000,
  AMF_FRAME_FIELD_FLAG = 0x02000000,
  AMF_FRAME_EVEN_FLAG = 0x04000000,
  AMF_FRAME_ODD_FLAG = 0x08000000,

  AMF_FRAME_UNKNOWN = -1,
  AMF_FRAME_PROGRESSIVE = 0,
  AMF_FRAME_INTERLEAVED_EVEN_FIRST = AMF_FRAME_INTERLEAVED_FLAG | AMF_FRAME_EVEN_FLAG,
  AMF_FRAME_INTERLEAVED_ODD_FIRST = AMF_FRAME_INTERLEAVED_FLAG | AMF_FRAME_ODD_FLAG,
  AMF_FRAME_FIELD_SINGLE_EVEN = AMF_FRAME_FIELD_FLAG | AMF_FRAME_EVEN_FLAG,
  AMF_FRAME_FIELD_SINGLE_ODD = AMF_FRAME_FIELD_FLAG | AMF_FRAME_ODD_FLAG,
  AMF_FRAME_STEREO_LEFT = AMF_FRAME_LEFT_FLAG,
  AMF_FRAME_STEREO_RIGHT = AMF_FRAME_RIGHT_FLAG,
  AMF_FRAME_STEREO_BOTH = AMF_FRAME_BOTH_FLAG,
  AMF_FRAME_INTERLEAVED_EVEN_FIRST_STEREO_LEFT = AMF_FRAME_INTERLEAVED_EVEN_FIRST | AMF_FRAME_LEFT_FLAG,
  AMF_FRAME_INTERLEAVED_EVEN_FIRST_STEREO_RIGHT = AMF_FRAME_INTERLEAVED_EVEN_FIRST | AMF_FRAME_RIGHT_FLAG,
  AMF_FRAME_INTERLEAVED_EVEN_FIRST_STEREO_BOTH = AMF_FRAME_INTERLEAVED_EVEN_FIRST | AMF_FRAME_BOTH_FLAG,
  AMF_FRAME_INTERLEAVED_ODD_FIRST_STEREO_LEFT = AMF_FRAME_INTERLEAVED_ODD_FIRST | AMF_FRAME_LEFT_FLAG,
  AMF_FRAME_INTERLEAVED_ODD_FIRST_STEREO_RIGHT = AMF_FRAME_INTERLEAVED_ODD_FIRST | AMF_FRAME_RIGHT_FLAG,
  AMF_FRAME_INTERLEAVED_ODD_FIRST_STEREO_BOTH = AMF_FRAME_INTERLEAVED_ODD_FIRST | AMF_FRAME_BOTH_FLAG,
};

enum AMF_PLANE_TYPE : amf_int32 {
  AMF_PLANE_UNKNOWN = 0,
  AMF_PLANE_PACKED = 1,
  AMF_PLANE_Y = 2,
  AMF_PLANE_UV = 3,
  AMF_PLANE_U = 4,
  AMF_PLANE_V = 5,
};

enum AMF_ACCELERATION_TYPE : amf_int32 {
  AMF_ACCEL_NOT_SUPPORTED = -1,
  AMF_ACCEL_HARDWARE = 0,
  AMF_ACCEL_GPU = 1,
  AMF_ACCEL_SOFTWARE = 2,
};

// Sample formats of audio buffers; only named in signatures here.
enum AMF_AUDIO_FORMAT : amf_int32;

// Values of the decoder's "TimestampMode" property (an int64 property).
enum AMF_TIMESTAMP_MODE_ENUM : amf_int32 {
  AMF_TS_PRESENTATION = 0,
  AMF_TS_SORT = 1,
  AMF_TS_DECODE = 2,
};

// Decoding modes of the video decoders (an int64 property value).
enum AMF_VIDEO_DECODER_MODE_ENUM : amf_int32 {
  AMF_VIDEO_DECODER_MODE_REGULAR = 0,
  AMF_VIDEO_DECODER_MODE_COMPLIANT = 1,
  AMF_VIDEO_DECODER_MODE_LOW_LATENCY = 2,
};

struct AMFGuid {
  amf_uint32 data1;
  amf_uint16 data2;
  amf_uint16 data3;
  amf_uint8 data4[8];

  bool operator==(const AMFGuid& other) const {
    if (data1 != other.data1 || data2 != other.data2 || data3 != other.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (data4[i] != other.data4[i]) return false;
    return true;
  }
  bool operator!=(const AMFGuid& other) const { return !(*this == other); }
};

// The value records that a property can hold.
struct AMFRect {
  amf_int32 left;
  amf_int32 top;
  amf_int32 right;
  amf_int32 bottom;
};

struct AMFSize {
  amf_int32 width;
  amf_int32 height;
};

struct AMFPoint {
  amf_int32 x;
  amf_int32 y;
};

struct AMFRate {
  amf_uint32 num;
  amf_uint32 den;
};

struct AMFRatio {
  amf_uint32 num;
  amf_uint32 den;
};

// Byte-aligned in the runtime: a colour inside another record takes no padding.
#pragma pack(push, 1)
struct AMFColor {
  union {
    struct {
      amf_uint8 r;
      amf_uint8 g;
      amf_uint8 b;
      amf_uint8 a;
    };
    amf_uint32 rgba;
  };
};
#pragma pack(pop)

struct AMFFloatSize {
  amf_float width;
  amf_float height;
};

struct AMFFloatPoint2D {
  amf_float x;
  amf_float y;
};

struct AMFFloatPoint3D {
  amf_float x;
  amf_float y;
  amf_float z;
};

struct AMFFloatVector4D {
  amf_float x;
  amf_float y;
  amf_float z;
  amf_float w;
};

class AMFInterface;

enum AMF_VARIANT_TYPE : amf_int32 {
  AMF_VARIANT_EMPTY = 0,
  AMF_VARIANT_BOOL = 1,
  AMF_VARIANT_INT64 = 2,
  AMF_VARIANT_DOUBLE = 3,
  AMF_VARIANT_RECT = 4,
  AMF_VARIANT_SIZE = 5,
  AMF_VARIANT_POINT = 6,
  AMF_VARIANT_RATE = 7,
  AMF_VARIANT_RATIO = 8,
  AMF_VARIANT_COLOR = 9,
  AMF_VARIANT_STRING = 10,
  AMF_VARIANT_WSTRING = 11,
  AMF_VARIANT_INTERFACE = 12,
  AMF_VARIANT_FLOAT = 13,
  AMF_VARIANT_FLOAT_SIZE = 14,
  AMF_VARIANT_FLOAT_POINT2D = 15,
  AMF_VARIANT_FLOAT_POINT3D = 16,
  AMF_VARIANT_FLOAT_VECTOR4D = 17,
};

// A property value, passed by value (24 bytes: the type, then the value at offset 8). An
// interface value is borrowed by the call that receives it; storage that keeps it takes a
// reference of its own. String values are borrowed likewise.
struct AMFVariantStruct {
  AMF_VARIANT_TYPE type;
  union {
    amf_bool boolValue;
    amf_int64 int64Value;
    amf_double doubleValue;
    char* stringValue;
    WCHAR* wstringValue;
    AMFInterface* pInterface;
    AMFRect rectValue;
    AMFSize sizeValue;
    AMFPoint pointValue;
    AMFRate rateValue;
    AMFRatio ratioValue;
    AMFColor colorValue;
    amf_float floatValue;
    AMFFloatSize floatSizeValue;
    AMFFloatPoint2D floatPoint2DValue;
    AMFFloatPoint3D floatPoint3DValue;
    AMFFloatVector4D floatVector4DValue;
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

// Property names of the decoder components.
#define AMF_TIMESTAMP_MODE W("TimestampMode")
#define AMF_VIDEO_DECODER_EXTRADATA W("ExtraData")

// Decoder component identifiers.
#define AMFVideoDecoderUVD_H264_AVC W("AMFVideoDecoderUVD_H264_AVC")
#define AMFVideoDecoderHW_H265_HEVC W("AMFVideoDecoderHW_H265_HEVC")
#define AMFVideoDecoderHW_H265_MAIN10 W("AMFVideoDecoderHW_H265_MAIN10")
#define AMFVideoDecoderHW_AV1 W("AMFVideoDecoderHW_AV1")
#define AMFVideoDecoderUVD_MPEG2 W("AMFVideoDecoderUVD_MPEG2")

// The plug-in's own stream objects (AMFDataStream): how they are opened and sought.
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

}  // namespace amf

// Records that cross the boundary between the host and the plug-in. Their sizes
// and byte layouts are fixed by the host (Windows x64: little-endian, 64-bit
// pointers); every offset is checked below at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

class CAMFDecoder;

// Stream types, four ASCII characters stored first character first.
constexpr uint32_t MakeFourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourccH264 = MakeFourcc('H', '2', '6', '4');
constexpr uint32_t kFourccH265 = MakeFourcc('H', '2', '6', '5');
constexpr uint32_t kFourccHEVC = MakeFourcc('H', 'E', 'V', 'C');
constexpr uint32_t kFourccMPV2 = MakeFourcc('M', 'P', 'V', '2');
constexpr uint32_t kFourccAV1 = MakeFourcc('A', 'V', '1', ' ');
constexpr uint32_t kFourccAV01 = MakeFourcc('A', 'V', '0', '1');

// The host's description of the compressed stream. Only the named fields are read;
// the whole record is kept, since a copy of it is passed back to initialisation.
struct StreamDescription {
  uint8_t reserved0[8];
  uint32_t fourcc;
  uint8_t reserved12[436];
  uint32_t depthCode;  // 30 (and for H.265 also 10) marks 10-bit content
  uint8_t reserved452[12];
  uint32_t pixelFormat;  // only 0 is decoded
  uint8_t reserved468[84];
  uint32_t width;
  uint32_t height;
  uint8_t reserved560[24];
  uint32_t depthCode2;  // for AV1, 30 marks 10-bit content
  uint8_t reserved588[700];
};
static_assert(sizeof(StreamDescription) == 1288, "StreamDescription layout");
static_assert(offsetof(StreamDescription, fourcc) == 8, "StreamDescription layout");
static_assert(offsetof(StreamDescription, depthCode) == 448, "StreamDescription layout");
static_assert(offsetof(StreamDescription, pixelFormat) == 464, "StreamDescription layout");
static_assert(offsetof(StreamDescription, width) == 552, "StreamDescription layout");
static_assert(offsetof(StreamDescription, height) == 556, "StreamDescription layout");
static_assert(offsetof(StreamDescription, depthCode2) == 584, "StreamDescription layout");

// Up to eight blobs of codec configuration; a slot is present when its size is not 0.
struct CodecConfigSet {
  uint8_t* blob[8];
  int32_t blobSize[8];
};
static_assert(sizeof(CodecConfigSet) == 96, "CodecConfigSet layout");
static_assert(offsetof(CodecConfigSet, blobSize) == 64, "CodecConfigSet layout");

struct SideDataEntry {
  uint32_t type;
  uint8_t reserved4[4];
  uint8_t* data;
  int32_t size;
  uint8_t reserved20[4];
};
static_assert(sizeof(SideDataEntry) == 24, "SideDataEntry layout");
static_assert(offsetof(SideDataEntry, data) == 8, "SideDataEntry layout");
static_assert(offsetof(SideDataEntry, size) == 16, "SideDataEntry layout");

struct SideDataList {
  SideDataEntry** entries;
  int32_t count;
  uint8_t reserved12[4];
};
static_assert(sizeof(SideDataList) == 16, "SideDataList layout");
static_assert(offsetof(SideDataList, count) == 8, "SideDataList layout");

struct MediaPacket;
typedef void (*MediaPacketReleaseFn)(void* releaseContext, MediaPacket* packet);
typedef void (*MediaPacketCopyFn)(MediaPacket* destination, const MediaPacket* source);

// One compressed packet; also the block record of the input data stream.
struct MediaPacket {
  uint8_t reserved0[16];
  int64_t pts;
  uint8_t reserved24[8];
  uint8_t* data;
  uint32_t size;  // 0 marks the end of the stream
  uint8_t reserved44[12];
  SideDataList* sideData;
  uint8_t reserved64[16];
  void* releaseContext;
  MediaPacketReleaseFn releaseFn;
  MediaPacketCopyFn copyFn;
};
static_assert(sizeof(MediaPacket) == 104, "MediaPacket layout");
static_assert(offsetof(MediaPacket, pts) == 16, "MediaPacket layout");
static_assert(offsetof(MediaPacket, data) == 32, "MediaPacket layout");
static_assert(offsetof(MediaPacket, size) == 40, "MediaPacket layout");
static_assert(offsetof(MediaPacket, sideData) == 56, "MediaPacket layout");
static_assert(offsetof(MediaPacket, releaseContext) == 80, "MediaPacket layout");
static_assert(offsetof(MediaPacket, releaseFn) == 88, "MediaPacket layout");
static_assert(offsetof(MediaPacket, copyFn) == 96, "MediaPacket layout");

constexpr uint32_t kDecodedFrameVersion = 2;
constexpr uint32_t kFrameKindD3D9Surface = 5;
constexpr uint32_t kFrameKindD3D11Texture = 8;

// The decoded picture handed to the host: a native surface on the host's device.
struct DecodedFrame {
  uint32_t version;  // always 2
  uint32_t zero4;
  uint32_t kind;  // 5: IDirect3DSurface9, 8: ID3D11Texture2D
  uint32_t zero12;
  uint32_t field16;  // always 4
  uint32_t zero20;
  void* surface;
  uint8_t zero32[24];
  int32_t width;
  int32_t height;
  int32_t pitch;
  uint8_t zero68[12];
  uint32_t field80;  // 1 in every delivered frame
  uint8_t zero84[20];
  int64_t pts;
  int64_t pts2;
  uint8_t zero120[8];
  SideDataList* sideData;
};
static_assert(sizeof(DecodedFrame) == 136, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, kind) == 8, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, field16) == 16, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, surface) == 24, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, width) == 56, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, height) == 60, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, pitch) == 64, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, field80) == 80, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, pts) == 104, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, pts2) == 112, "DecodedFrame layout");
static_assert(offsetof(DecodedFrame, sideData) == 128, "DecodedFrame layout");

// Entry points of a catalogue record.
typedef void (*EmptyHookFn)(void*);
typedef CAMFDecoder* (*CreateFn)(const StreamDescription* desc, const CodecConfigSet* config, void* unused3,
                                 void* unused4, uint32_t* errorOut);
typedef int32_t (*PutDataFn)(CAMFDecoder* handle, MediaPacket* packet);
typedef DecodedFrame* (*GetFrameFn)(CAMFDecoder* handle);
typedef void (*ResetFn)(CAMFDecoder* handle);
typedef void (*DestroyFn)(CAMFDecoder* handle);
typedef int64_t (*RequiredMemoryMBFn)(CAMFDecoder* handle);
typedef int32_t (*LastErrorFn)(CAMFDecoder* handle, uint32_t* code);

struct DecoderDescriptor {
  WCHAR name[128];
  uint32_t fourcc;
  uint32_t hostCode;   // 2
  uint64_t hostFlags;  // 16
  EmptyHookFn EmptyHook;
  void* Reserved1;
  CreateFn Create;
  PutDataFn PutData;
  GetFrameFn GetFrame;
  ResetFn Reset;
  DestroyFn Destroy;
  void* Reserved7;
  RequiredMemoryMBFn RequiredMemoryMB;
  LastErrorFn LastError;
};
static_assert(sizeof(DecoderDescriptor) == 352, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, fourcc) == 256, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, hostCode) == 260, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, hostFlags) == 264, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, EmptyHook) == 272, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, Reserved1) == 280, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, Create) == 288, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, PutData) == 296, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, GetFrame) == 304, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, Reset) == 312, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, Destroy) == 320, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, Reserved7) == 328, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, RequiredMemoryMB) == 336, "DecoderDescriptor layout");
static_assert(offsetof(DecoderDescriptor, LastError) == 344, "DecoderDescriptor layout");

// The export: the catalogue, ended by an all-zero record.
typedef const DecoderDescriptor* (*GetDecoderInfoArrayFn)();

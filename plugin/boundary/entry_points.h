// The entry points that every catalogue record carries; Create and Reset hold the creation lock.
#pragma once

#include "records/records.h"
#include "runtime_binding/creation_lock.h"

void EmptyHook(void*);
CAMFDecoder* Create(const StreamDescription* desc, const CodecConfigSet* config, void* unused3, void* unused4,
                    uint32_t* errorOut);
int32_t PutData(CAMFDecoder* handle, MediaPacket* packet);
DecodedFrame* GetFrame(CAMFDecoder* handle);
void Reset(CAMFDecoder* handle);
void Destroy(CAMFDecoder* handle);
int64_t RequiredMemoryMB(CAMFDecoder* handle);
int32_t LastError(CAMFDecoder* handle, uint32_t* code);

// The catalogue: six descriptors and the all-zero record that ends it.
DecoderDescriptor* GetDecoderCatalogue();

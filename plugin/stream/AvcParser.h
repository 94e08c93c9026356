// Cuts an H.264 Annex B byte stream, read from an AMF data stream, into access units
// (ITU-T H.264 clauses 7.4.1.2.3 and 7.4.1.2.4). Each complete access unit is handed
// out as one AMF host-memory buffer, in start-code form, allocated from the context.
//
// Threading: not thread-safe; the decoder calls it under m_decoderMutex.
#pragma once

#include <memory>

#include "platform/amf/interfaces.h"
#include "platform/ref_ptr.h"

class AvcAccessUnitSplitter;

class AvcParser {
 public:
  // Keeps a reference of its own on the stream. The context must outlive the parser.
  AvcParser(amf::AMFDataStream* stream, amf::AMFContext* context);
  ~AvcParser();
  AvcParser(const AvcParser&) = delete;
  AvcParser& operator=(const AvcParser&) = delete;

  // AMF_OK and a buffer holding exactly one access unit when a complete unit is
  // available (the start of the next one has been read); otherwise
  // AMF_NEED_MORE_INPUT and no buffer, keeping what was read for the next call.
  // The end-of-stream marker 00 00 00 01 09 completes the last unit and is never
  // handed out. AMF_OUT_OF_MEMORY when no buffer could be allocated.
  amf::AMF_RESULT QueryOutput(amf::AMFData** ppData);

 private:
  qdx::AMFPtr<amf::AMFDataStream> m_stream;
  amf::AMFContext* m_pContext;
  std::unique_ptr<AvcAccessUnitSplitter> m_splitter;
};

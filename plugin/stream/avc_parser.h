// Cuts an H.264 Annex B byte stream, read from an AMF data stream, into access units
// (ITU-T H.264 clauses 7.4.1.2.3 and 7.4.1.2.4; see AvcAccessUnitSplitter for the
// rules and the memory bound). Each complete access unit is handed out as one AMF
// host-memory buffer, in start-code form, allocated from the context.
//
// Threading: not thread-safe; the decoder calls it under m_decoderMutex.
#pragma once

#include <memory>

#include "platform/amf/interfaces.h"
#include "qdx/ref_ptr.h"

class AvcAccessUnitSplitter;

class AvcParser {
 public:
  // Keeps a reference of its own on the stream and on the context. Reads nothing yet:
  // whatever is queued on the stream is read by the first QueryOutput.
  AvcParser(amf::AMFDataStream* stream, amf::AMFContext* context);
  ~AvcParser();
  AvcParser(const AvcParser&) = delete;
  AvcParser& operator=(const AvcParser&) = delete;

  // AMF_OK and a buffer holding exactly one access unit when a complete unit is
  // available (the start of the next one has been read); it reads the stream in pieces
  // of 4096 bytes only until then. Otherwise AMF_NEED_MORE_INPUT and no buffer,
  // keeping what was read for the next call: a short or empty read only means that no
  // more bytes have arrived yet. The end-of-stream marker 00 00 00 01 09 completes the
  // last unit and is never handed out. AMF_OUT_OF_MEMORY and no buffer when none could
  // be allocated; the unit is kept and offered again by the next call.
  // AMF_INVALID_POINTER for a null ppData; AMF_NOT_INITIALIZED without a stream or a
  // context. The buffers carry no time.
  amf::AMF_RESULT QueryOutput(amf::AMFData** ppData);
  // The end-of-stream marker has been queued on the stream, and nothing follows it: once
  // QueryOutput has read everything, the marker completes the last unit even when that unit
  // holds no picture.
  void EndOfStream() { m_endOfStream = true; }

 private:
  qdx::AMFPtr<amf::AMFDataStream> m_stream;
  qdx::AMFPtr<amf::AMFContext> m_context;
  std::unique_ptr<AvcAccessUnitSplitter> m_splitter;
  bool m_endOfStream = false;
};

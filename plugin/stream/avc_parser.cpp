/*
 * Pulls bytes from an AMF stream into the splitter until it holds a complete access unit, then
 * copies that unit into a new host buffer. Whatever has not been handed out stays in the splitter
 * between calls, and a unit is popped only after its copy is made, so a failed allocation loses
 * nothing.
 */
#include "stream/avc_parser.h"

#include <cstring>

#include "stream/avc_access_unit_splitter.h"

namespace {

constexpr amf::amf_size kReadPieceBytes = 4096;

}  // namespace

AvcParser::AvcParser(amf::AMFDataStream* stream, amf::AMFContext* context)
    : m_stream(stream), m_context(context), m_splitter(std::make_unique<AvcAccessUnitSplitter>()) {}

// Defined here because the header only forward-declares AvcAccessUnitSplitter, and unique_ptr
// needs the complete type to delete it.
AvcParser::~AvcParser() = default;

amf::AMF_RESULT AvcParser::QueryOutput(amf::AMFData** ppData) {
  if (!ppData) return amf::AMF_INVALID_POINTER;
  *ppData = nullptr;
  if (!m_stream || !m_context) return amf::AMF_NOT_INITIALIZED;

  while (!m_splitter->HasUnit()) {
    uint8_t* room = m_splitter->PrepareAppend(kReadPieceBytes);
    amf::amf_int64 read = 0;
    m_stream->Read(room, kReadPieceBytes, &read);
    const size_t count = read > 0 ? size_t(read) : 0;
    m_splitter->CommitAppend(count);
    if (count < kReadPieceBytes) {
      // Nothing more has arrived yet; after the end of the stream nothing more will.
      if (m_endOfStream) m_splitter->EndOfInput();
      break;
    }
  }
  if (!m_splitter->HasUnit()) return amf::AMF_NEED_MORE_INPUT;

  const AvcByteSpan unit = m_splitter->FrontUnit();
  qdx::AMFPtr<amf::AMFBuffer> buffer;
  const amf::AMF_RESULT result =
      m_context->AllocBuffer(amf::AMF_MEMORY_HOST, unit.size, buffer.ReleaseAndGetAddressOf());
  void* bytes = result == amf::AMF_OK && buffer ? buffer->GetNative() : nullptr;
  if (!bytes || buffer->GetSize() < unit.size) return amf::AMF_OUT_OF_MEMORY;
  std::memcpy(bytes, unit.data, unit.size);
  m_splitter->PopUnit();
  *ppData = buffer.Detach();
  return amf::AMF_OK;
}

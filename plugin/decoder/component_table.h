// Which AMF decoder component decodes a stream type.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct DecoderComponentChoice {
  uint32_t fourcc;
  bool is10bit;
  const WCHAR* componentId;
  const WCHAR* logLine;  // logged after the component is created, or null
};

// The choice for a stream type and bit depth, or null when no component decodes it.
const DecoderComponentChoice* FindDecoderComponent(uint32_t fourcc, bool is10bit);

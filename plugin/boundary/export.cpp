// The library's one export. The process-wide objects (runtime_binding/globals.cpp) are constructed and
// destroyed with the library's static storage; the Windows build's DllMain does no work
// (boundary/windows/dll_main.cpp).
#include "boundary/entry_points.h"

QDX_EXPORT const DecoderDescriptor* GetDecoderInfoArray() { return GetDecoderCatalogue(); }

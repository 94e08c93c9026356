/*
 * Defines the exported identifier that this library's QueryInterface methods compare against for
 * IUnknown.
 */
#include "winapi/com.h"

extern "C" WINAPI_EXPORT const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

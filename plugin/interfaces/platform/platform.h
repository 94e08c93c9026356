// The one place where the two builds differ. Everything else in the plug-in, the
// stand-ins and the tools is written against the Win32 and Direct3D names that this
// header brings in: the system's own headers on Windows, winapi/ on Linux.
#pragma once

#ifdef _WIN32
#include <objbase.h>
#include <process.h>
#include <windows.h>
#define QDX_EXPORT extern "C" __declspec(dllexport)
#define QDX_EXPORT_CPP __declspec(dllexport)
// Wide literals: UTF-16 on both builds (wchar_t here, char16_t on Linux).
#define W(text) L##text
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Known to Windows 10 version 1803 and later; older systems refuse the flag.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#else
#include <process.h>
#include <windows.h>
#define QDX_EXPORT extern "C" __attribute__((visibility("default")))
#define QDX_EXPORT_CPP __attribute__((visibility("default")))
#define W(text) u##text
#endif
// Direct3D 9 and 11: the system's headers on Windows, the software devices of winapi/ on Linux.
#include <d3d11.h>
#include <d3d9.h>

static_assert(sizeof(WCHAR) == 2, "WCHAR is a UTF-16 code unit on both builds");

// The DXGI declarations that Direct3D 11 device creation refers to, for the Linux build.
// There are no DXGI adapters here: the software device is its own adapter.
#pragma once

#include "dxgiformat.h"
#include "winapi/types.h"

#define DXGI_ERROR_WAS_STILL_DRAWING ((HRESULT)0x887A000A)

struct DXGI_SAMPLE_DESC {
  UINT Count;
  UINT Quality;
};

// Only ever passed as null to D3D11CreateDevice on Linux.
struct IDXGIAdapter;

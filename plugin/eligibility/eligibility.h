// Whether the adapter and driver behind the host's device may decode on the GPU.
// Each check returns 1 to admit and 0 to refuse, and logs every refusal.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct IDirect3DDevice9;
struct ID3D11Device;

int checkAMDD3D11(ID3D11Device* device);
int checkAMDD3D9(IDirect3DDevice9* device);
// Refuses when any display adapter attached to the desktop is an Intel or NVIDIA one.
int checkAMDCard();
// Refuses drivers on the exclusion list; either device may be null.
int checkAMDDriver(ID3D11Device* d3d11Device, IDirect3DDevice9* d3d9Device);

// The adapter and driver admission that decoder initialisation runs, by the first
// case that applies: a Direct3D 9 device (adapter check, then driver list), else a
// Direct3D 11 device (the same), else the display scan. A refused adapter stores
// HostError::kAdapterRefused through lastError and logs why; a refused driver stores nothing.
int CheckAdapterEligibility(IDirect3DDevice9* d3d9Device, ID3D11Device* d3d11Device, uint32_t* lastError);

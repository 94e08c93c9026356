/*
 * Makes a windowed Direct3D 9 device with a 1x1 back buffer on the default adapter, or returns an
 * empty pointer when any step fails.
 */
#include "runtime/own_dx9_device.h"

namespace amfrt {

qdx::ComPtr<IDirect3DDevice9> CreateOwnDx9Device() {
  // Direct3DCreate9 returns an object that already carries a reference, so it is adopted rather
  // than counted again.
  auto direct3d = qdx::ComPtr<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
  if (!direct3d) return {};
  // A windowless device: the runtime only needs it for surfaces, never for presenting.
  D3DPRESENT_PARAMETERS present{};
  present.BackBufferWidth = 1;
  present.BackBufferHeight = 1;
  present.BackBufferCount = 1;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.Windowed = TRUE;
  qdx::ComPtr<IDirect3DDevice9> device;
  // The multithreaded flag makes Direct3D serialise calls on the device.
  HRESULT hr = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &present,
                                      device.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return {};
  return device;
}

}  // namespace amfrt

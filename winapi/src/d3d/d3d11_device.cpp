/*
 * Implements the device that creates textures, hands out its one immediate context and owns the
 * lock and copy engine that both use. CreateTexture2D checks the description, then builds a
 * texture that can be filled at once, without the lock, because nobody else has seen it yet. The
 * device and its context share a lifetime: the device owns the context, and a referenced context
 * holds a reference on the device. Enter and Leave expose the lock that the context's own methods
 * take.
 */
#include "d3d11_device.h"

#include <new>

#include "d3d11_context.h"
#include "d3d11_texture.h"
#include "pixel_formats.h"
#include "scripted_faults.h"

namespace winapi_d3d {
namespace {

constexpr UINT kCpuAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

// DEFAULT textures are the GPU's alone; STAGING ones are for the CPU and cannot be bound.
bool IsValidUsage(const D3D11_TEXTURE2D_DESC& desc) {
  switch (desc.Usage) {
    case D3D11_USAGE_DEFAULT:
      return desc.CPUAccessFlags == 0;
    case D3D11_USAGE_STAGING:
      // A staging texture needs read, write or both; zero access or any other bit is refused.
      return desc.BindFlags == 0 && desc.CPUAccessFlags != 0 && (desc.CPUAccessFlags & ~kCpuAccessFlags) == 0;
    default:
      return false;
  }
}

bool IsValidDesc(const D3D11_TEXTURE2D_DESC& desc, const PixelLayout& layout) {
  // With one mip level and one array slice, subresource 0 is the only one, which the context
  // relies on when it refuses others.
  return IsValidSize(layout, desc.Width, desc.Height) && desc.MipLevels == 1 && desc.ArraySize == 1 &&
         desc.SampleDesc.Count == 1 && desc.SampleDesc.Quality == 0 && IsValidUsage(desc);
}

}  // namespace

// The context gets a device still under construction, with its engine not yet built, so its
// constructor may only store the reference.
Device11::Device11(D3D_FEATURE_LEVEL featureLevel)
    : featureLevel_(featureLevel), context_(std::make_unique<Context11>(*this)) {}

// Defined here, where Context11 is a complete type, as the unique_ptr needs in order to delete it.
Device11::~Device11() = default;

HRESULT Device11::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IUnknown || riid == IID_ID3D11Device)
    return winapi_com::AnswerQuery<ID3D11Device>(this, object);
  // One identifier names both ID3D10Multithread and ID3D11Multithread.
  if (riid == IID_ID3D10Multithread) return winapi_com::AnswerQuery<ID3D11Multithread>(this, object);
  return winapi_com::AnswerQuery<IUnknown>(nullptr, object);
}

ULONG Device11::AddRef() { return refs_.Add(); }

ULONG Device11::Release() {
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

HRESULT Device11::CreateTexture2D(const D3D11_TEXTURE2D_DESC* pDesc,
                                  const D3D11_SUBRESOURCE_DATA* pInitialData, ID3D11Texture2D** ppTexture2D) {
  HRESULT scripted;
  if (TakeScriptedFailure(WINAPI_D3D_CREATE_TEXTURE2D, &scripted)) return scripted;
  if (ppTexture2D) *ppTexture2D = nullptr;
  if (!pDesc) return E_INVALIDARG;
  const std::optional<PixelLayout> layout = LayoutOfDxgiFormat(pDesc->Format);
  if (!layout || !IsValidDesc(*pDesc, *layout)) return E_INVALIDARG;
  const size_t rowBytes = size_t{pDesc->Width} * layout->bytesPerPixel;
  if (pInitialData && (!pInitialData->pSysMem || pInitialData->SysMemPitch < rowBytes)) return E_INVALIDARG;
  // Asking for no texture is a check of the arguments: S_FALSE says they would have been accepted.
  if (!ppTexture2D) return S_FALSE;
  try {
    auto* texture = new Texture11(this, *pDesc, *layout);
    if (pInitialData) {
      PixelImage& image = texture->pixels().image();  // new: no copy touches it
      image.Upload(PixelRect{0, 0, image.width(), image.height()},
                   static_cast<const uint8_t*>(pInitialData->pSysMem), pInitialData->SysMemPitch);
    }
    *ppTexture2D = texture;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void Device11::GetImmediateContext(ID3D11DeviceContext** ppImmediateContext) {
  if (!ppImmediateContext) return;
  *ppImmediateContext = context_.get();
  // When this takes the context from zero references to one, it also adds a reference on the
  // device.
  context_->AddRef();
}

D3D_FEATURE_LEVEL Device11::GetFeatureLevel() { return featureLevel_; }

void Device11::Enter() { lock_.lock(); }

void Device11::Leave() { lock_.unlock(); }

// Returns the previous setting. The flag is only remembered: the context's methods take the lock
// whatever its value.
BOOL Device11::SetMultithreadProtected(BOOL bMTProtect) { return multithreadProtected_.exchange(bMTProtect); }

BOOL Device11::GetMultithreadProtected() { return multithreadProtected_.load(); }

}  // namespace winapi_d3d

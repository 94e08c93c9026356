// Reads the pixels of a delivered frame back from its native surface, as a host that shows or
// saves frames would: a Direct3D 11 texture through a staging copy and Map, a Direct3D 9
// surface through LockRect. The frame's surface is the plug-in's and is used in place, only
// until the next GetFrame.
#pragma once

#include <string>

#include "picture.h"
#include "platform/platform.h"
#include "qdx/ref_ptr.h"
#include "records/records.h"

namespace qdxplay {

class FrameReader {
 public:
  // The `width` x `height` picture at the top left of the frame's surface, in planar form.
  // False with a message when the frame's kind, surface or format is not one a host expects.
  bool Read(const DecodedFrame& frame, Picture* picture, std::string* error);

 private:
  bool ReadTexture(ID3D11Texture2D* texture, int width, int height, Picture* picture, std::string* error);
  bool ReadSurface(IDirect3DSurface9* surface, int width, int height, Picture* picture, std::string* error);

  // Kept between frames: a new one only when the size, format or device changes.
  qdx::ComPtr<ID3D11Texture2D> staging_;
  D3D11_TEXTURE2D_DESC stagingDesc_{};
  ID3D11Device* stagingDevice_ = nullptr;  // identity only; staging_ holds the device
};

}  // namespace qdxplay

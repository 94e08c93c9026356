// ID3D11Multithread (Linux build). Windows gives it the same interface identifier and the
// same methods as ID3D10Multithread, so a device or an immediate context answers a query for
// either with the same object. Here it derives from ID3D10Multithread so that that object is
// a valid pointer of both types; on Windows the two are unrelated types, so do not rely on
// converting one into the other. mingw-w64's import libraries do not define
// IID_ID3D11Multithread; IID_ID3D10Multithread has the same value and is defined there.
#pragma once

#include "d3d10.h"
#include "d3d11.h"

struct ID3D11Multithread : ID3D10Multithread {
 protected:
  ~ID3D11Multithread() = default;
};

extern "C" {
WINAPI_EXPORT extern const IID IID_ID3D11Multithread;
}

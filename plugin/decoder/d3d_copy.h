// The GPU copy of a decoded picture into a destination surface of the decoder.
//
// Threading: runs on the worker (and, at the end of a stream, on the host's thread
// that drains), with none of the decoder's locks held, while the host may be using its
// shared device on threads of its own. How the two stay apart:
// - Direct3D 11: the copy goes through the device's immediate context, which is not
//   safe to use from two threads. It is made inside the device's multithread lock
//   (ID3D10Multithread::Enter / Leave, which a Direct3D 11 device answers), the lock
//   under which the runtime and the Direct3D calls of the host's other threads run when
//   the device's multithread protection is on. A host that uses its shared device from
//   several threads keeps that protection on, as it must for AMF's own use of the device.
// - Direct3D 9: StretchRect is a call on the device itself. The host creates its shared
//   device with D3DCREATE_MULTITHREADED, which serialises every call of that device; the
//   plug-in relies on it and takes no lock of its own.
#pragma once

#include "platform/amf/interfaces.h"

// Copies the overlap of plane 0 of source into plane 0 of destination, by StretchRect for
// AMF_MEMORY_DX9 and by CopySubresourceRegion otherwise. Failures are logged; the
// destination then keeps what it held.
void CopyDecodedSurface(amf::AMFContext* context, amf::AMF_MEMORY_TYPE memoryType, amf::AMFSurface* source,
                        amf::AMFSurface* destination);

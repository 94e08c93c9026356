// The process-wide objects of the plug-in, defined together in one unit so that their
// order is fixed: constructed in this order when the library loads, destroyed in the
// reverse order when it unloads (g_createMutex first, then the runtime binding).
// They sit below the decoder, which uses the binding, and the entry points, which hold
// the lock.
#include <mutex>

#include "runtime_binding/amf_factory.h"
#include "runtime_binding/creation_lock.h"

AMFFactoryHelper g_AMFFactory;
std::mutex g_createMutex;

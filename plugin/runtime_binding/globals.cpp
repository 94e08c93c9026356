// The process-wide objects of the plug-in, defined together in one unit so that their
// order is fixed: constructed in this order when the library loads, destroyed in the
// reverse order when it unloads (g_createMutex first, then the runtime binding).
#include <mutex>

#include "boundary/entry_points.h"
#include "runtime_binding/amf_factory.h"

AMFFactoryHelper g_AMFFactory;
std::mutex g_createMutex;

// The creation lock: serialises every Create (from construction to return) and every Reset
// in the process, and with them every Init of the runtime binding (g_AMFFactory).
// Defined in globals.cpp beside the binding, so that the two are constructed and destroyed
// in a fixed order.
#pragma once

#include <mutex>

extern std::mutex g_createMutex;

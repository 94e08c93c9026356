/*
 * Keeps a separate pair of call counters in each thread, so a reader sees only its own thread's
 * calls.
 */
#include "com_call_counts.h"

#include "winapi_machine.h"

namespace winapi_com {
namespace {

thread_local WinapiComCalls t_calls = {};

}  // namespace

void CountCoInitialize() { ++t_calls.coInitialize; }
void CountCoUninitialize() { ++t_calls.coUninitialize; }

}  // namespace winapi_com

extern "C" WINAPI_EXPORT WinapiComCalls winapi_machine_com_calls(void) { return winapi_com::t_calls; }

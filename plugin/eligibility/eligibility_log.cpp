/*
 * Formats failure sites as lines for HostLog.
 */
#include "eligibility/eligibility_log.h"

#include "platform/host_services.h"

// Only logs; the caller still returns its own failure.
void LogErrorSite(const WCHAR* where, int site) { HostLog(W("error! %s[%d]"), where, site); }

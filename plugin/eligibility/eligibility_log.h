// The error lines of the eligibility routines: "error! <where>[<site>]", where <where>
// names the source unit or the routine and <site> is a fixed number that tells the
// failing step apart in the host's log.
#pragma once

#include "platform/platform.h"

// The source unit that the log names for the decoder and its eligibility routines.
inline constexpr const WCHAR kDecoderUnit[] = W("CAMFDecoder");

void LogErrorSite(const WCHAR* where, int site);

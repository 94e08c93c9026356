// The Win32 subset that the plug-in and the stand-ins use, over POSIX.
#pragma once

#include "winapi/com.h"
#include "winapi/display.h"
#include "winapi/errors.h"
#include "winapi/library.h"
#include "winapi/sync.h"
#include "winapi/text.h"
#include "winapi/types.h"

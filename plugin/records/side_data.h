// Copy and free of side-data lists: the only ways the plug-in duplicates or
// releases one.
#pragma once

#include "records/records.h"

// A deep copy, or null when src is null or an allocation failed (nothing leaks then).
SideDataList* CloneSideDataList(const SideDataList* src);
// Frees the list with everything it holds; accepts null and null entry pointers.
void FreeSideDataList(SideDataList* list);

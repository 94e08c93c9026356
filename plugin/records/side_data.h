// Copy and free of side-data lists: the only ways the plug-in duplicates or
// releases one.
#pragma once

#include "records/records.h"

// A deep copy, or null when src is null or an allocation failed (nothing leaks then).
SideDataList* CloneSideDataList(const SideDataList* src);
// Frees the list with everything it holds; accepts null and null entry pointers.
void FreeSideDataList(SideDataList* list);
// What FreeSideDataList(reuse) and then CloneSideDataList(src) give, made in the storage of
// reuse when it is a copy of the same shape as src (as many entries, missing in the same
// places, each with as many bytes, present or not alike): then nothing is allocated or
// freed. reuse must be a list that this file made and that nobody else has seen, so that
// its sizes are those of its buffers; it may be null; it is not src.
SideDataList* RefillSideDataList(SideDataList* reuse, const SideDataList* src);

// The real H.264 streams beside the repository (../shared/streams/h264), when present.
#pragma once

#include <string>
#include <vector>

#include "avc_stream_builder.h"

namespace avctest {

// The folder of the H.264 streams, or empty when it is absent (a plain clone).
std::string SharedH264Folder();
// File names of the streams in it, sorted; empty when the folder is absent.
std::vector<std::string> SharedH264StreamNames();
Bytes ReadFileBytes(const std::string& path);

}  // namespace avctest

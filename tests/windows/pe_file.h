// The sections of a PE file as it lies on disk, with their full names (those longer than
// eight characters are kept in the file's COFF string table, which the loader does not map).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qdx::wintest {

struct FileSection {
  std::string name;
  std::vector<uint8_t> bytes;  // the raw data, as stored in the file
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::wstring& path);
// Empty, with `error` set, when `file` is no PE image of this kind.
std::vector<FileSection> FileSections(const std::vector<uint8_t>& file, std::string* error);

// The CRC-32 (IEEE 802.3, reflected) that a .gnu_debuglink section records for its file.
uint32_t Crc32(const std::vector<uint8_t>& bytes);

}  // namespace qdx::wintest

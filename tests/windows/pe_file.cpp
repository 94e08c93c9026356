/*
 * Reads a PE file as plain bytes and cuts it into its sections without loading it. FileSections
 * goes from the DOS header to the PE signature and file header, then along the section table,
 * copying the raw data of each entry. ReadAt checks the range of each header read, and SectionName
 * resolves names kept in the string table. One bad section discards the whole result. Crc32 stands
 * apart and works on any bytes.
 */
#include "pe_file.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace qdx::wintest {
namespace {

constexpr size_t kCoffSymbolSize = 18;

template <class T>
bool ReadAt(const std::vector<uint8_t>& file, size_t offset, T* value) {
  // The order of the tests keeps the subtraction from wrapping, and no sum is formed that could
  // overflow. In a 100-byte file, four bytes at offset 98 are refused because only 2 remain.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  // Copied and not cast, since the offset need not be aligned for T.
  std::memcpy(value, file.data() + offset, sizeof(T));
  return true;
}

// A section's name: inline up to eight characters, or "/offset" into the string table.
bool SectionName(const std::vector<uint8_t>& file, const IMAGE_FILE_HEADER& header,
                 const IMAGE_SECTION_HEADER& section, std::string* name) {
  const char* inlineName = reinterpret_cast<const char*>(section.Name);
  // A name that fills all eight characters has no terminator, hence the bounded length.
  const std::string shortName(inlineName, strnlen(inlineName, IMAGE_SIZEOF_SHORT_NAME));
  if (shortName.empty() || shortName[0] != '/') {
    *name = shortName;
    return true;
  }
  // The string table follows the symbol table directly. With symbols at 4096 and 10 of them, it
  // starts at 4096 + 180 = 4276, and the name "/4" lies at 4280; offsets count from the table's
  // start, including its four-byte size field.
  const size_t strings = size_t(header.PointerToSymbolTable) + header.NumberOfSymbols * kCoffSymbolSize;
  const size_t offset = strings + std::stoul(shortName.substr(1));
  if (offset >= file.size()) return false;
  const char* text = reinterpret_cast<const char*>(file.data() + offset);
  *name = std::string(text, strnlen(text, file.size() - offset));
  return true;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  // Binary mode, as text mode on Windows would change line ends and could stop at a Ctrl-Z byte.
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<FileSection> FileSections(const std::vector<uint8_t>& file, std::string* error) {
  IMAGE_DOS_HEADER dos{};
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  // Each test relies on the one before: e_lfanew is used only after the DOS header was read and
  // recognised. A negative e_lfanew turns into a huge offset, which ReadAt refuses.
  if (!ReadAt(file, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !ReadAt(file, dos.e_lfanew, &signature) || signature != IMAGE_NT_SIGNATURE ||
      !ReadAt(file, dos.e_lfanew + sizeof(signature), &header)) {
    *error = "no PE headers";
    return {};
  }
  // The optional header differs in size between 32-bit and 64-bit images, so its length is taken
  // from the file header.
  const size_t table = dos.e_lfanew + sizeof(signature) + sizeof(header) + header.SizeOfOptionalHeader;
  std::vector<FileSection> sections;
  for (size_t i = 0; i < header.NumberOfSections; ++i) {
    IMAGE_SECTION_HEADER section{};
    FileSection entry;
    if (!ReadAt(file, table + i * sizeof(section), &section) ||
        !SectionName(file, header, section, &entry.name) || section.PointerToRawData > file.size() ||
        file.size() - section.PointerToRawData < section.SizeOfRawData) {
      *error = "section " + std::to_string(i) + " lies outside the file";
      return {};
    }
    const auto begin = file.begin() + section.PointerToRawData;
    // The range was checked above, so both iterators lie in the file. A section without raw data
    // gives empty bytes.
    entry.bytes.assign(begin, begin + section.SizeOfRawData);
    sections.push_back(std::move(entry));
  }
  return sections;
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    // The subtraction makes a mask from the low bit: all ones when it is set, zero otherwise, so
    // the polynomial is applied without a branch. Empty input gives 0.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace qdx::wintest

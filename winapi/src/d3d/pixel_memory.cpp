#include "pixel_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace winapi_d3d {
namespace {

// Blocks below this size cost little to make afresh and are not kept.
constexpr size_t kSmallestKept = 256 * 1024;
// Enough for the surfaces of a few 1920x1080 decoding sessions.
constexpr size_t kMostKeptBytes = 128 * 1024 * 1024;

class KeptBlocks {
 public:
  struct Block {
    uint8_t* bytes;
    bool zero;  // holds only zeros
  };

  // A kept block of exactly `size` bytes, one whose `zero` is `preferZero` if there is one,
  // or null bytes.
  Block Take(size_t size, bool preferZero) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = bySize_.find(size);
    if (found == bySize_.end() || found->second.empty()) return Block{nullptr, false};
    std::vector<Block>& blocks = found->second;
    auto chosen =
        std::find_if(blocks.rbegin(), blocks.rend(), [&](const Block& b) { return b.zero == preferZero; });
    if (chosen == blocks.rend()) chosen = blocks.rbegin();
    const Block block = *chosen;
    blocks.erase(std::next(chosen).base());
    keptBytes_ -= size;
    ASAN_UNPOISON_MEMORY_REGION(block.bytes, size);
    return block;
  }
  // False when the block is not kept: it is the caller's to free.
  bool Keep(Block block, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (keptBytes_ + size > kMostKeptBytes) return false;
    // A kept block is nobody's: under AddressSanitizer a use of it after its texture
    // went is still reported, as it would be had the block been freed.
    ASAN_POISON_MEMORY_REGION(block.bytes, size);
    bySize_[size].push_back(block);
    keptBytes_ += size;
    return true;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<size_t, std::vector<Block>> bySize_;
  size_t keptBytes_ = 0;
};

// Never destroyed: textures may still give blocks back while the process exits.
KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

// A block from the system. calloc leaves pages that come zero from the system untouched,
// where new[]() writes them.
PixelMemory FreshBlock(size_t size, bool zeroed) {
  void* block = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (!block) throw std::bad_alloc();
  return PixelMemory(static_cast<uint8_t*>(block), PixelMemoryReturn{size, zeroed});
}

}  // namespace

void PixelMemoryReturn::operator()(uint8_t* block) const {
  if (!block) return;
  if (size >= kSmallestKept && Kept().Keep(KeptBlocks::Block{block, zero}, size)) return;
  std::free(block);
}

PixelMemory TakeZeroedPixelMemory(size_t size) {
  if (size >= kSmallestKept) {
    const KeptBlocks::Block kept = Kept().Take(size, true);
    if (kept.bytes) {
      if (!kept.zero) std::memset(kept.bytes, 0, size);
      return PixelMemory(kept.bytes, PixelMemoryReturn{size, true});
    }
  }
  return FreshBlock(size, true);
}

PixelMemory TakePixelMemory(size_t size) {
  if (size >= kSmallestKept) {
    // Blocks still zero are left for new textures.
    const KeptBlocks::Block kept = Kept().Take(size, false);
    if (kept.bytes) return PixelMemory(kept.bytes, PixelMemoryReturn{size, kept.zero});
  }
  return FreshBlock(size, false);
}

}  // namespace winapi_d3d

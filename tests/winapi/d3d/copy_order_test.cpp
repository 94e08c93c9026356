// Several threads share one device, each with textures of its own, and do random copies,
// writes and reads on them; every read must see exactly what the same steps, made one after
// another on a picture in memory, give. The textures are of two sizes, so that copies made
// at once on the caller's thread (small ones) meet copies queued on the device's copy
// engine (large ones) on the same textures and on the same engine. The engine is held
// now and then, so that copies are surely still queued when a step looks at their textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

constexpr int kThreads = 4;
constexpr int kStepsPerThread = 150;
constexpr UINT kReadWrite = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

struct Size {
  UINT width, height;
};
// A whole large texture is more than a copy made at once; a small one is far less.
const Size kSizes[] = {{512, 288}, {512, 288}, {64, 36}, {64, 36}};

// One thread's textures, and what each should hold.
struct Textures {
  std::vector<ComPtr<ID3D11Texture2D>> textures;
  std::vector<Picture> expected;
};

UINT EvenIn(std::mt19937& random, UINT low, UINT high) {  // an even number in [low, high]
  return low + 2 * std::uniform_int_distribution<UINT>(0, (high - low) / 2)(random);
}

class D3D11CopyOrderTest : public D3D11Test {
 protected:
  // The picture of `seed` goes into texture `index`: through Map (WRITE, or WRITE_DISCARD as
  // the whole picture is written), or UpdateSubresource.
  void Write(Textures& own, size_t index, unsigned seed, std::optional<D3D11_MAP> byMap) {
    const Size size = kSizes[index];
    const Picture picture = Picture::Pattern(size.width, size.height, kNv12, seed);
    ID3D11Texture2D* texture = own.textures[index].Get();
    if (byMap) {
      D3D11_MAPPED_SUBRESOURCE mapped;
      ASSERT_EQ(context_->Map(texture, 0, *byMap, 0, &mapped), S_OK);
      picture.Write(mapped.pData, mapped.RowPitch);
      context_->Unmap(texture, 0);
    } else {
      context_->UpdateSubresource(texture, 0, nullptr, Pixels(picture).data(), UINT(picture.rowBytes()), 0);
    }
    own.expected[index] = picture;
  }

  // Maps texture `index` to read it: waiting for its copies, or with `doNotWait` only when
  // none is queued.
  void ExpectHolds(Textures& own, size_t index, bool doNotWait, int step) {
    const Size size = kSizes[index];
    ID3D11Texture2D* texture = own.textures[index].Get();
    D3D11_MAPPED_SUBRESOURCE mapped;
    const HRESULT hr =
        context_->Map(texture, 0, D3D11_MAP_READ, doNotWait ? D3D11_MAP_FLAG_DO_NOT_WAIT : 0, &mapped);
    if (doNotWait && hr == DXGI_ERROR_WAS_STILL_DRAWING) return;
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(SamePicture(Picture::Read(mapped.pData, mapped.RowPitch, size.width, size.height, kNv12),
                            own.expected[index]))
        << "texture " << index << " at step " << step;
    context_->Unmap(texture, 0);
  }

  // A random region of one texture to a random place in another.
  void Copy(Textures& own, std::mt19937& random) {
    const size_t from = random() % own.textures.size();
    const size_t to = (from + 1 + random() % (own.textures.size() - 1)) % own.textures.size();
    const Size source = kSizes[from], destination = kSizes[to];
    const UINT maxWidth = std::min(source.width, destination.width);
    const UINT maxHeight = std::min(source.height, destination.height);
    const bool whole = random() % 2 == 0;  // the whole overlap, as the decoder copies
    const UINT width = whole ? maxWidth : EvenIn(random, 2, maxWidth);
    const UINT height = whole ? maxHeight : EvenIn(random, 2, maxHeight);
    const UINT left = whole ? 0 : EvenIn(random, 0, source.width - width);
    const UINT top = whole ? 0 : EvenIn(random, 0, source.height - height);
    const UINT x = whole ? 0 : EvenIn(random, 0, destination.width - width);
    const UINT y = whole ? 0 : EvenIn(random, 0, destination.height - height);
    const D3D11_BOX box = {left, top, 0, left + width, top + height, 1};
    context_->CopySubresourceRegion(own.textures[to].Get(), 0, x, y, 0, own.textures[from].Get(), 0, &box);
    own.expected[to].Copy(own.expected[from], left, top, left + width, top + height, x, y);
  }

  static std::vector<uint8_t> Pixels(const Picture& picture) {
    std::vector<uint8_t> bytes(picture.rowBytes() * picture.rows());
    picture.Write(bytes.data(), picture.rowBytes());
    return bytes;
  }
};

TEST_F(D3D11CopyOrderTest, RandomStepsOnSeveralThreadsSeeWhatTheyDidInOrder) {
  std::vector<Textures> owned(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    for (size_t index = 0; index < std::size(kSizes); ++index) {
      const Size size = kSizes[index];
      owned[thread].textures.push_back(
          NewTexture(Desc(size.width, size.height, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, kReadWrite)));
      owned[thread].expected.push_back(Picture::Pattern(size.width, size.height, kNv12, 0));
      Write(owned[thread], index, 1000u * thread + index, std::nullopt);
    }
  }

  std::atomic<bool> stepsDone{false};
  std::thread holder([&] {
    while (!stepsDone) {
      winapi_d3d_hold_copies(TRUE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      winapi_d3d_hold_copies(FALSE);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      std::mt19937 random(thread + 1);
      Textures& own = owned[thread];
      unsigned seed = 1000u * thread + 100;
      for (int step = 0; step < kStepsPerThread && !::testing::Test::HasFailure(); ++step) {
        const size_t index = random() % own.textures.size();
        switch (random() % 8) {
          case 0:
            Write(own, index, ++seed, random() % 2 ? D3D11_MAP_WRITE : D3D11_MAP_WRITE_DISCARD);
            break;
          case 1:
            Write(own, index, ++seed, std::nullopt);
            break;
          case 2:
            ExpectHolds(own, index, false, step);
            break;
          case 3:
            ExpectHolds(own, index, true, step);
            break;
          default:
            Copy(own, random);
            break;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  stepsDone = true;
  holder.join();

  for (int thread = 0; thread < kThreads; ++thread)
    for (size_t index = 0; index < std::size(kSizes); ++index) ExpectHolds(owned[thread], index, false, -1);
}

}  // namespace
}  // namespace d3d_test

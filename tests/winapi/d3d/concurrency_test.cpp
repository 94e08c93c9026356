// One device used from several threads at once: copies on some threads while another maps
// or locks, reference counts changing everywhere, and the device lock held off other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

// Threads 0 to 3 copy; the extra index, 4, is the thread that maps or locks.
constexpr int kCopiers = 4;
constexpr int kRounds = 60;
// Large enough that the devices hand the copies that are not whole to their copy engines'
// threads (whole ones share their source's memory, made at once when nothing is queued).
constexpr UINT kWidth = 512;
// Even, as is 286, the shorter copy: in NV12 and P010 one chroma row serves two luma rows, so a
// copy has to end on a row pair.
constexpr UINT kHeight = 288;

// The copiers' rows of a round: every other round all of them (a whole copy), else all but
// the last row pair (a copy the engine's thread makes).
UINT CopiedRows(int round) { return round % 2 == 0 ? kHeight : kHeight - 2; }

// Each thread gets its own copy of the body and its index. All are joined before the return, so
// the body may refer to the caller's locals.
template <class Body>
void RunThreads(int count, Body body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
  for (std::thread& thread : threads) thread.join();
}

// Each thread works on textures of its own; what they share is the device, its immediate context
// and the copying behind them. A wrong picture therefore points to interference between threads
// and not to a clash over one texture.
TEST_F(D3D11Test, CopiesOnSeveralThreadsWhileAnotherMaps) {
  std::vector<ComPtr<ID3D11Texture2D>> sources, destinations;
  for (int i = 0; i < kCopiers; ++i) {
    sources.push_back(NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12)));
    destinations.push_back(NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12)));
    // Each source has its own seed, 0 to 3, and the watched one has 99, so pixels that land in the
    // wrong texture show up in the comparison.
    Fill(sources.back().Get(), Picture::Pattern(kWidth, kHeight, kNv12, i));
  }
  const Picture watchedPicture = Picture::Pattern(kWidth, kHeight, kNv12, 99);
  ComPtr<ID3D11Texture2D> watched = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  Fill(watched.Get(), watchedPicture);
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ));
  std::atomic<int> badReads{0};

  RunThreads(kCopiers + 1, [&](int index) {
    ComPtr<ID3D11DeviceContext> context;
    // Takes a reference on the shared context, so five threads change its count at the same time.
    device_->GetImmediateContext(context.ReleaseAndGetAddressOf());
    for (int round = 0; round < kRounds; ++round) {
      if (index == kCopiers) {
        context->CopyResource(staging.Get(), watched.Get());
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Asked without D3D11_MAP_FLAG_DO_NOT_WAIT, Map waits for the copy just queued into the
        // staging texture. A failed ASSERT here leaves only this thread's body; the copiers go on.
        ASSERT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        if (!SamePicture(Picture::Read(mapped.pData, mapped.RowPitch, kWidth, kHeight, kNv12),
                         watchedPicture))
          ++badReads;
        context->Unmap(staging.Get(), 0);
      } else {
        // Right and bottom are exclusive, so the box covers 288 rows in even rounds and 286 in odd
        // ones.
        const D3D11_BOX box = {0, 0, 0, kWidth, CopiedRows(round), 1};
        context->CopySubresourceRegion(destinations[index].Get(), 0, 0, 0, 0, sources[index].Get(), 0, &box);
        // Only there to move the device's reference count: GetDevice adds a reference and `owner`
        // drops it at the end of the round, while the other threads do the same.
        ComPtr<ID3D11Device> owner;
        destinations[index]->GetDevice(owner.ReleaseAndGetAddressOf());
      }
    }
  });

  EXPECT_EQ(badReads.load(), 0);
  // Round 59, the last, copies 286 rows. The final two rows come from the whole copies of the even
  // rounds, so the full pattern is expected.
  for (int i = 0; i < kCopiers; ++i)
    EXPECT_TRUE(SamePicture(ReadBack(destinations[i].Get()), Picture::Pattern(kWidth, kHeight, kNv12, i)));
}

TEST_F(D3D9Test, CopiesOnSeveralThreadsWhileAnotherLocks) {
  std::vector<ComPtr<IDirect3DSurface9>> sources, destinations;
  for (int i = 0; i < kCopiers; ++i) {
    sources.push_back(NewSurface(kWidth, kHeight, kP010Format));
    destinations.push_back(NewSurface(kWidth, kHeight, kP010Format));
    Fill(sources.back().Get(), Picture::Pattern(kWidth, kHeight, kP010, i));
  }
  const Picture watchedPicture = Picture::Pattern(kWidth, kHeight, kP010, 99);
  ComPtr<IDirect3DSurface9> watched = NewSurface(kWidth, kHeight, kP010Format);
  ComPtr<IDirect3DSurface9> readBack = NewSurface(kWidth, kHeight, kP010Format);
  Fill(watched.Get(), watchedPicture);
  // Counts failed calls as well as wrong pictures, from all threads.
  std::atomic<int> failures{0};

  RunThreads(kCopiers + 1, [&](int index) {
    for (int round = 0; round < kRounds; ++round) {
      if (index == kCopiers) {
        // Null rectangles mean the whole surface, so this thread makes a whole copy in every
        // round, while the copiers alternate.
        if (device_->StretchRect(watched.Get(), nullptr, readBack.Get(), nullptr, D3DTEXF_POINT) != D3D_OK)
          ++failures;
        D3DLOCKED_RECT locked;
        ASSERT_EQ(readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (!SamePicture(Picture::Read(locked.pBits, locked.Pitch, kWidth, kHeight, kP010), watchedPicture))
          ++failures;
        ASSERT_EQ(readBack->UnlockRect(), D3D_OK);
      } else {
        // Used for both source and destination, so StretchRect copies the pixels without scaling
        // them.
        const RECT rect = {0, 0, LONG(kWidth), LONG(CopiedRows(round))};
        if (device_->StretchRect(sources[index].Get(), &rect, destinations[index].Get(), &rect,
                                 D3DTEXF_POINT) != D3D_OK)
          ++failures;
        ComPtr<IDirect3DDevice9> owner;
        destinations[index]->GetDevice(owner.ReleaseAndGetAddressOf());
      }
    }
  });

  EXPECT_EQ(failures.load(), 0);
  for (int i = 0; i < kCopiers; ++i)
    EXPECT_TRUE(SamePicture(ReadBack(destinations[i].Get()), Picture::Pattern(kWidth, kHeight, kP010, i)));
}

TEST_F(D3D11Test, EnterHoldsOffOtherThreadsUntilLeave) {
  ComPtr<ID3D10Multithread> lock;
  ASSERT_EQ(
      device_->QueryInterface(IID_ID3D10Multithread, reinterpret_cast<void**>(lock.ReleaseAndGetAddressOf())),
      S_OK);
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(16, 16, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ));
  std::atomic<bool> mapped{false};

  // Taken before the other thread exists, so that thread cannot reach Map first.
  lock->Enter();
  std::thread other([&] {
    // If this call gave up the lock held by the main thread, Map would get through during the
    // sleep and the check for false would fail.
    lock->Leave();  // not this thread's to give back: ignored
    D3D11_MAPPED_SUBRESOURCE memory;
    EXPECT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &memory), S_OK);
    mapped = true;
    context_->Unmap(staging.Get(), 0);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(mapped.load());
  // Must come before the join: the other thread is blocked in Map until the lock is free, so
  // joining first would never return.
  lock->Leave();
  other.join();
  EXPECT_TRUE(mapped.load());
}

}  // namespace
}  // namespace d3d_test

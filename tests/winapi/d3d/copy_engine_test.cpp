// The devices' copies are queued on a copy engine and made on its thread: whatever looks at
// a resource waits for the queued copies that read or write it, copies keep their order,
// and releasing a resource or a device while its copies are queued is safe. The engine is
// held (winapi_d3d_hold_copies) so that the copies are surely still queued when looked at.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 36;
constexpr UINT kReadWrite = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

Picture Pattern(PixelFormat format, unsigned seed) { return Picture::Pattern(kWidth, kHeight, format, seed); }

// Holds every device's copies for one scope.
class HeldCopies {
 public:
  HeldCopies() { winapi_d3d_hold_copies(TRUE); }
  ~HeldCopies() { Release(); }
  void Release() { winapi_d3d_hold_copies(FALSE); }
};

// Runs `look` on a thread of its own while the copies are held and expects it still to
// wait when the hold ends; returns once it has returned.
void ExpectLookWaitsForHeldCopies(HeldCopies& held, const std::function<void()>& look) {
  ASSERT_GT(winapi_d3d_unfinished_copies(), 0u);
  std::atomic<bool> returned{false};
  std::thread looker([&] {
    look();
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load()) << "returned while a copy it had to wait for was held";
  held.Release();
  looker.join();
  EXPECT_EQ(winapi_d3d_unfinished_copies(), 0u);
}

// One look at the source or the destination of a copy that is queued: read it, or write
// the picture of seed 2 into it.
enum class Look { kRead, kWrite };
enum class Target { kSource, kDestination };

struct WaitCase {
  const char* name;
  Look look;
  Target target;
  // What the source (seed 1 at first) and the destination hold once all is done.
  unsigned sourceSeed, destinationSeed;
};

// A look at the source comes after the copy read it; a look at the destination after the
// copy wrote it, so a write there is not overwritten by the copy.
const WaitCase kWaitCases[] = {
    {"read_destination", Look::kRead, Target::kDestination, 1, 1},
    {"write_destination", Look::kWrite, Target::kDestination, 1, 2},
    {"write_source", Look::kWrite, Target::kSource, 2, 1},
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; }

// Direct3D 11: the look is a Map of staging textures.
class D3D11WaitTest : public D3D11Test, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void LookByMap(ID3D11Texture2D* texture, Look look, unsigned expectedSeed) {
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context_->Map(texture, 0, look == Look::kRead ? D3D11_MAP_READ : D3D11_MAP_WRITE, 0, &mapped),
              S_OK);
    if (look == Look::kRead)
      EXPECT_TRUE(SamePicture(Picture::Read(mapped.pData, mapped.RowPitch, kWidth, kHeight, kNv12),
                              Pattern(kNv12, expectedSeed)));
    else
      Pattern(kNv12, 2).Write(mapped.pData, mapped.RowPitch);
    context_->Unmap(texture, 0);
  }
};

TEST_P(D3D11WaitTest, MapWaitsForTheQueuedCopiesOfItsTexture) {
  const WaitCase& c = GetParam();
  const D3D11_TEXTURE2D_DESC staging =
      Desc(kWidth, kHeight, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, kReadWrite);
  ComPtr<ID3D11Texture2D> source = NewTexture(staging), destination = NewTexture(staging);
  Fill(source.Get(), Pattern(kNv12, 1));
  ID3D11Texture2D* target = c.target == Target::kSource ? source.Get() : destination.Get();
  const unsigned targetSeed = c.target == Target::kSource ? c.sourceSeed : c.destinationSeed;

  HeldCopies held;
  context_->CopyResource(destination.Get(), source.Get());
  ExpectLookWaitsForHeldCopies(held, [&] { LookByMap(target, c.look, targetSeed); });

  EXPECT_TRUE(SamePicture(ReadBack(source.Get()), Pattern(kNv12, c.sourceSeed)));
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), Pattern(kNv12, c.destinationSeed)));
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D11WaitTest, ::testing::ValuesIn(kWaitCases), CaseName);

TEST_F(D3D11Test, UpdateSubresourceWaitsForTheQueuedCopiesOfItsTexture) {
  for (const WaitCase& c : kWaitCases) {
    if (c.look != Look::kWrite) continue;  // UpdateSubresource only writes
    SCOPED_TRACE(c.name);
    ComPtr<ID3D11Texture2D> source = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
    ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
    Fill(source.Get(), Pattern(kNv12, 1));
    ID3D11Texture2D* target = c.target == Target::kSource ? source.Get() : destination.Get();

    HeldCopies held;
    const D3D11_BOX box = {0, 0, 0, kWidth, kHeight, 1};
    context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, source.Get(), 0, &box);
    ExpectLookWaitsForHeldCopies(held, [&] { Fill(target, Pattern(kNv12, 2)); });

    EXPECT_TRUE(SamePicture(ReadBack(source.Get()), Pattern(kNv12, c.sourceSeed)));
    EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), Pattern(kNv12, c.destinationSeed)));
  }
}

// Direct3D 9: the look is a LockRect.
class D3D9WaitTest : public D3D9Test, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(D3D9WaitTest, LockRectWaitsForTheQueuedCopiesOfItsSurface) {
  const WaitCase& c = GetParam();
  ComPtr<IDirect3DSurface9> source = NewSurface(kWidth, kHeight, kP010Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(kWidth, kHeight, kP010Format);
  Fill(source.Get(), Pattern(kP010, 1));
  IDirect3DSurface9* target = c.target == Target::kSource ? source.Get() : destination.Get();
  const unsigned targetSeed = c.target == Target::kSource ? c.sourceSeed : c.destinationSeed;

  HeldCopies held;
  ASSERT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
  ExpectLookWaitsForHeldCopies(held, [&] {
    if (c.look == Look::kWrite) return Fill(target, Pattern(kP010, 2));
    EXPECT_TRUE(SamePicture(ReadBack(target), Pattern(kP010, targetSeed)));
  });

  EXPECT_TRUE(SamePicture(ReadBack(source.Get()), Pattern(kP010, c.sourceSeed)));
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), Pattern(kP010, c.destinationSeed)));
}

INSTANTIATE_TEST_SUITE_P(Cases, D3D9WaitTest, ::testing::ValuesIn(kWaitCases), CaseName);

TEST_F(D3D11Test, CopiesAreMadeInTheOrderTheyWereQueued) {
  ComPtr<ID3D11Texture2D> first = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> second = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> middle = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> last = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  Fill(first.Get(), Pattern(kNv12, 1));
  Fill(second.Get(), Pattern(kNv12, 2));
  {
    HeldCopies held;
    // middle gets first's picture, passes it on to last, then gets second's.
    context_->CopyResource(middle.Get(), first.Get());
    const D3D11_BOX box = {0, 0, 0, kWidth, kHeight, 1};
    context_->CopySubresourceRegion(last.Get(), 0, 0, 0, 0, middle.Get(), 0, &box);
    context_->CopyResource(middle.Get(), second.Get());
    EXPECT_EQ(winapi_d3d_unfinished_copies(), 3u);
  }
  EXPECT_TRUE(SamePicture(ReadBack(last.Get()), Pattern(kNv12, 1)));
  EXPECT_TRUE(SamePicture(ReadBack(middle.Get()), Pattern(kNv12, 2)));
}

TEST_F(D3D9Test, CopiesAreMadeInTheOrderTheyWereQueued) {
  ComPtr<IDirect3DSurface9> first = NewSurface(kWidth, kHeight, kNv12Format);
  ComPtr<IDirect3DSurface9> second = NewSurface(kWidth, kHeight, kNv12Format);
  ComPtr<IDirect3DSurface9> middle = NewSurface(kWidth, kHeight, kNv12Format);
  ComPtr<IDirect3DSurface9> last = NewSurface(kWidth, kHeight, kNv12Format);
  Fill(first.Get(), Pattern(kNv12, 1));
  Fill(second.Get(), Pattern(kNv12, 2));
  {
    HeldCopies held;
    ASSERT_EQ(device_->StretchRect(first.Get(), nullptr, middle.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device_->StretchRect(middle.Get(), nullptr, last.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device_->StretchRect(second.Get(), nullptr, middle.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(winapi_d3d_unfinished_copies(), 3u);
  }
  EXPECT_TRUE(SamePicture(ReadBack(last.Get()), Pattern(kNv12, 1)));
  EXPECT_TRUE(SamePicture(ReadBack(middle.Get()), Pattern(kNv12, 2)));
}

TEST_F(D3D11Test, ASmallCopyDoesNotOvertakeALargeOneStillUnderWay) {
  // Large copies go to the engine's thread (a whole one would share its source at once, so
  // this one leaves out a row pair); a small one right behind must still come after.
  ComPtr<ID3D11Texture2D> large = NewTexture(Desc(4096, 2048, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(4096, 2048, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> small = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> staging =
      NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, kReadWrite));
  Fill(small.Get(), Pattern(kNv12, 1));
  const D3D11_BOX box = {0, 0, 0, kWidth, kHeight, 1};
  const D3D11_BOX mostOfLarge = {0, 0, 0, 4096, 2046, 1};

  context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, large.Get(), 0, &mostOfLarge);
  context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, small.Get(), 0, &box);
  context_->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, destination.Get(), 0, &box);
  D3D11_MAPPED_SUBRESOURCE mapped;
  ASSERT_EQ(context_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  EXPECT_TRUE(
      SamePicture(Picture::Read(mapped.pData, mapped.RowPitch, kWidth, kHeight, kNv12), Pattern(kNv12, 1)));
  context_->Unmap(staging.Get(), 0);
}

TEST_F(D3D11Test, AskedNotToWaitMapAnswersThatTheCopyIsStillUnderWay) {
  const D3D11_TEXTURE2D_DESC staging =
      Desc(kWidth, kHeight, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, kReadWrite);
  ComPtr<ID3D11Texture2D> source = NewTexture(staging), destination = NewTexture(staging),
                          other = NewTexture(staging);
  HeldCopies held;
  context_->CopyResource(destination.Get(), source.Get());
  D3D11_MAPPED_SUBRESOURCE mapped;
  for (ID3D11Texture2D* busy : {source.Get(), destination.Get()})
    EXPECT_EQ(context_->Map(busy, 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped),
              DXGI_ERROR_WAS_STILL_DRAWING);
  // A texture that no queued copy touches maps at once.
  ASSERT_EQ(context_->Map(other.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped), S_OK);
  context_->Unmap(other.Get(), 0);
  held.Release();
  EXPECT_EQ(context_->Map(destination.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  context_->Unmap(destination.Get(), 0);
  EXPECT_EQ(context_->Map(source.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped), S_OK);
  context_->Unmap(source.Get(), 0);
}

TEST_F(D3D9Test, AskedNotToWaitLockRectAnswersThatTheCopyIsStillUnderWay) {
  ComPtr<IDirect3DSurface9> source = NewSurface(kWidth, kHeight, kNv12Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(kWidth, kHeight, kNv12Format);
  HeldCopies held;
  ASSERT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(destination->LockRect(&locked, nullptr, D3DLOCK_DONOTWAIT), D3DERR_WASSTILLDRAWING);
  held.Release();
  ASSERT_EQ(destination->LockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(destination->UnlockRect(), D3D_OK);
}

TEST_F(D3D11Test, TexturesReleasedWhileTheirCopiesAreQueuedKeepTheirPixelsForThem) {
  ComPtr<ID3D11Texture2D> source = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> onward = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  Fill(source.Get(), Pattern(kNv12, 1));
  {
    HeldCopies held;
    context_->CopyResource(destination.Get(), source.Get());
    source.Reset();
    // Into a texture that goes before the copy is made, too.
    context_->CopyResource(onward.Get(), destination.Get());
    onward.Reset();
    EXPECT_EQ(winapi_d3d_live_objects().textures11, 1u);
    EXPECT_EQ(winapi_d3d_unfinished_copies(), 2u);
  }
  EXPECT_TRUE(SamePicture(ReadBack(destination.Get()), Pattern(kNv12, 1)));
}

TEST_F(D3D11Test, ADeviceReleasedWhileItsCopiesAreQueuedMakesThemFirst) {
  ComPtr<ID3D11Texture2D> source = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  ComPtr<ID3D11Texture2D> destination = NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12));
  HeldCopies held;
  context_->CopyResource(destination.Get(), source.Get());
  source.Reset();
  destination.Reset();
  context_.Reset();
  device_.Reset();  // the last reference: the device ends here, held or not
  EXPECT_EQ(winapi_d3d_unfinished_copies(), 0u);
  EXPECT_EQ(winapi_d3d_live_object_count(), 0u);
}

TEST_F(D3D9Test, ADeviceReleasedWhileItsCopiesAreQueuedMakesThemFirst) {
  ComPtr<IDirect3DSurface9> source = NewSurface(kWidth, kHeight, kP010Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(kWidth, kHeight, kP010Format);
  HeldCopies held;
  ASSERT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
  source.Reset();
  device_.Reset();
  destination.Reset();  // the last reference on the device
  EXPECT_EQ(winapi_d3d_unfinished_copies(), 0u);
  EXPECT_EQ(winapi_d3d_live_objects().devices9, 0u);
}

}  // namespace
}  // namespace d3d_test

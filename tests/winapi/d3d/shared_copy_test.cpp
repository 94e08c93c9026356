// A copy of a whole texture or surface into another of the same shape shares the source's
// memory: whatever is written afterwards into either side must not show in the other, a
// write of part of a shared image keeps the rest of its picture, and holders may go in any
// order, also while their copies are queued.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "d3d_fixtures.h"

namespace d3d_test {
namespace {

// Large enough that the devices hand the copies to their engines' threads.
constexpr UINT kWidth = 512;
// An NV12 picture of this size has 288 luma and 144 chroma rows of 512 bytes, 221184 bytes in all;
// P010 takes twice that.
constexpr UINT kHeight = 288;
constexpr UINT kReadWrite = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
// The part that a partial write covers: [kPartLeft, kPartRight) x [kPartTop, kPartBottom).
constexpr UINT kPartLeft = 64, kPartTop = 32, kPartRight = 192, kPartBottom = 96;
// One value over the whole part stands out from Pattern, where neighbouring bytes differ.
constexpr uint8_t kPartByte = 0x5A;

// The tests give each seed a role: 1 is the picture that gets shared, 2 a complete overwrite, 3 a
// patch, and 4 what a destination held before the copy. A mismatch therefore tells stale, shared
// and new bytes apart.
Picture Pattern(PixelFormat format, unsigned seed) { return Picture::Pattern(kWidth, kHeight, format, seed); }

// `picture` with the luma bytes of the part set to kPartByte.
Picture WithLumaPart(Picture picture, PixelFormat format) {
  // Works on its own copy of the picture, so the caller's stays usable as the expected content of
  // the other side. In rows 32 to 95 it sets bytes 64 to 191 for NV12 and 128 to 383 for P010;
  // chroma stays as it was.
  for (UINT row = kPartTop; row < kPartBottom; ++row)
    for (size_t byte = kPartLeft * format.bytesPerPixel; byte < kPartRight * format.bytesPerPixel; ++byte)
      picture.at(row, byte) = kPartByte;
  return picture;
}

// Sets the luma bytes of the part in memory whose first byte is the part's first.
void WriteLumaPart(void* part, size_t pitch, PixelFormat format) {
  // Rows count from 0 because `part` already points at the corner: 64 rows of 128 bytes for NV12
  // or 256 for P010. The step is the mapped pitch, which may be larger than a row of the picture.
  for (UINT row = 0; row < kPartBottom - kPartTop; ++row)
    std::memset(static_cast<uint8_t*>(part) + row * pitch, kPartByte,
                (kPartRight - kPartLeft) * format.bytesPerPixel);
}

// Keeps copies queued for as long as the object lives. Tying the release to the destructor ends
// the hold even when a fatal assertion leaves the block early, so it cannot reach into the next
// test.
class HeldCopies {
 public:
  HeldCopies() { winapi_d3d_hold_copies(TRUE); }
  ~HeldCopies() { winapi_d3d_hold_copies(FALSE); }
};

// Names the side written after the copy; the opposite side must still show the copied picture.
enum class Side { kSource, kDestination };

// How one side of a whole copy is written afterwards.
enum class Write11 { kMap, kMapDiscard, kUpdateAll, kUpdatePart, kMapPart };
// The Part variants lock only the rectangle of the part, and the Discard variants add
// D3DLOCK_DISCARD; kLockDiscardPart does both.
enum class Write9 { kLock, kLockDiscard, kLockPart, kLockDiscardPart };

struct Case11 {
  const char* name;
  Side side;
  Write11 write;
};

struct Case9 {
  const char* name;
  Side side;
  Write9 write;
};

// GoogleTest finds these overloads by argument-dependent lookup and prints the name of a failing
// case instead of the raw bytes of the struct.
void PrintTo(const Case11& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Case9& c, std::ostream* os) { *os << c.name; }

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Direct3D 11: staging textures, so that either side can be mapped.
class D3D11ShareTest : public D3D11Test {
 protected:
  ComPtr<ID3D11Texture2D> NewStaging() {
    return NewTexture(Desc(kWidth, kHeight, DXGI_FORMAT_NV12, D3D11_USAGE_STAGING, kReadWrite));
  }

  // Returns void because ASSERT_EQ leaves the function with a plain return. If Map fails, `write`
  // is not called, so no callback sees an unset pointer, and Unmap is skipped.
  void MapAndWrite(ID3D11Texture2D* texture, D3D11_MAP type, const std::function<void(void*, UINT)>& write) {
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_EQ(context_->Map(texture, 0, type, 0, &mapped), S_OK);
    write(mapped.pData, mapped.RowPitch);
    context_->Unmap(texture, 0);
  }

  // Writes into `texture`, which holds `before`, and returns what it holds then.
  Picture Write(ID3D11Texture2D* texture, Write11 how, const Picture& before) {
    const Picture all = Pattern(kNv12, 2);
    switch (how) {
      case Write11::kMap:
        MapAndWrite(texture, D3D11_MAP_WRITE, [&](void* data, UINT pitch) { all.Write(data, pitch); });
        return all;
      case Write11::kMapDiscard:
        // Discarding makes the old contents undefined, so the callback has to write every row,
        // chroma included, before the result can be compared.
        MapAndWrite(texture, D3D11_MAP_WRITE_DISCARD,
                    [&](void* data, UINT pitch) { all.Write(data, pitch); });
        return all;
      case Write11::kUpdateAll:
        Fill(texture, all);
        return all;
      case Write11::kMapPart:
        MapAndWrite(texture, D3D11_MAP_WRITE, [&](void* data, UINT pitch) {
          // Map gives the start of the whole texture, so the corner is found by hand: 32 rows down
          // and 64 bytes in, at one byte per NV12 pixel. A map without discard must keep all other
          // bytes, which is why `before` is the base of the expected picture.
          WriteLumaPart(static_cast<uint8_t*>(data) + kPartTop * pitch + kPartLeft, pitch, kNv12);
        });
        return WithLumaPart(before, kNv12);
      case Write11::kUpdatePart: {
        const UINT width = kPartRight - kPartLeft, height = kPartBottom - kPartTop;
        const Picture part = Picture::Pattern(width, height, kNv12, 3);
        // The 128x64 part has 64 luma and 32 chroma rows, 12288 bytes. They are packed with a
        // pitch of 128 and chroma directly behind luma, the layout UpdateSubresource reads for
        // NV12.
        std::vector<uint8_t> bytes(part.rowBytes() * part.rows());
        part.Write(bytes.data(), part.rowBytes());
        // The order is left, top, front, right, bottom, back. A 2D texture is one layer deep,
        // hence 0 and 1; with equal values the box would be empty and nothing would be written.
        const D3D11_BOX box = {kPartLeft, kPartTop, 0, kPartRight, kPartBottom, 1};
        context_->UpdateSubresource(texture, 0, &box, bytes.data(), UINT(part.rowBytes()), 0);
        Picture after = before;
        // Repeats the update on the picture: luma goes to rows 32 to 95 and chroma to chroma rows
        // 16 to 47.
        after.Copy(part, 0, 0, width, height, kPartLeft, kPartTop);
        return after;
      }
    }
    return before;
  }
};

class D3D11SharedCopyTest : public D3D11ShareTest, public ::testing::WithParamInterface<Case11> {};

TEST_P(D3D11SharedCopyTest, AWriteAfterAWholeCopyShowsOnlyOnTheSideWritten) {
  const Case11& c = GetParam();
  const Picture first = Pattern(kNv12, 1);
  // Each way of copying starts with new textures, so no sharing is carried over from the round
  // before.
  for (bool byRegion : {false, true}) {
    SCOPED_TRACE(byRegion ? "CopySubresourceRegion of the whole texture" : "CopyResource");
    ComPtr<ID3D11Texture2D> source = NewStaging(), destination = NewStaging();
    Fill(source.Get(), first);
    // A different picture beforehand makes a copy that never happened visible in the final
    // comparison.
    Fill(destination.Get(), Pattern(kNv12, 4));
    if (byRegion) {
      const D3D11_BOX box = {0, 0, 0, kWidth, kHeight, 1};
      context_->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, source.Get(), 0, &box);
    } else {
      context_->CopyResource(destination.Get(), source.Get());
    }
    ID3D11Texture2D* written = c.side == Side::kSource ? source.Get() : destination.Get();
    ID3D11Texture2D* other = c.side == Side::kSource ? destination.Get() : source.Get();
    // After the copy both sides hold `first`, so it is the right `before` whichever side is
    // written. The other side is read only after the write, when a leak through shared memory
    // would show.
    const Picture expected = Write(written, c.write, first);
    EXPECT_TRUE(SamePicture(ReadBack(written), expected));
    EXPECT_TRUE(SamePicture(ReadBack(other), first));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, D3D11SharedCopyTest,
    ::testing::Values(Case11{"source_mapped", Side::kSource, Write11::kMap},
                      Case11{"source_mapped_discarding", Side::kSource, Write11::kMapDiscard},
                      Case11{"source_updated", Side::kSource, Write11::kUpdateAll},
                      Case11{"source_part_mapped", Side::kSource, Write11::kMapPart},
                      Case11{"destination_mapped", Side::kDestination, Write11::kMap},
                      Case11{"destination_mapped_discarding", Side::kDestination, Write11::kMapDiscard},
                      Case11{"destination_part_updated", Side::kDestination, Write11::kUpdatePart},
                      Case11{"destination_part_mapped", Side::kDestination, Write11::kMapPart}),
    CaseName<Case11>);

// Direct3D 9: default-pool surfaces, locked to be written.
class D3D9SharedCopyTest : public D3D9Test, public ::testing::WithParamInterface<Case9> {
 protected:
  Picture Write(IDirect3DSurface9* surface, Write9 how, const Picture& before) {
    const bool part = how == Write9::kLockPart || how == Write9::kLockDiscardPart;
    const bool discard = how == Write9::kLockDiscard || how == Write9::kLockDiscardPart;
    const RECT rect = {LONG(kPartLeft), LONG(kPartTop), LONG(kPartRight), LONG(kPartBottom)};
    D3DLOCKED_RECT locked;
    // With a rectangle, pBits points at its first pixel, so WriteLumaPart needs no offset here,
    // unlike in the Direct3D 11 kMapPart case. Without one it points at the surface's first row
    // and the whole picture is written.
    EXPECT_EQ(surface->LockRect(&locked, part ? &rect : nullptr, discard ? D3DLOCK_DISCARD : 0), D3D_OK);
    const Picture all = Pattern(kP010, 2);
    if (part)
      WriteLumaPart(locked.pBits, locked.Pitch, kP010);
    else
      all.Write(locked.pBits, locked.Pitch);
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    // A discarding lock of a part discards that part only: the rest keeps its picture.
    return part ? WithLumaPart(before, kP010) : all;
  }
};

TEST_P(D3D9SharedCopyTest, AWriteAfterAWholeCopyShowsOnlyOnTheSideWritten) {
  const Case9& c = GetParam();
  const Picture first = Pattern(kP010, 1);
  ComPtr<IDirect3DSurface9> source = NewSurface(kWidth, kHeight, kP010Format);
  ComPtr<IDirect3DSurface9> destination = NewSurface(kWidth, kHeight, kP010Format);
  Fill(source.Get(), first);
  Fill(destination.Get(), Pattern(kP010, 4));
  // Null rectangles on surfaces of equal size and format make this a whole copy without scaling,
  // the kind that can share memory.
  ASSERT_EQ(device_->StretchRect(source.Get(), nullptr, destination.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
  IDirect3DSurface9* written = c.side == Side::kSource ? source.Get() : destination.Get();
  IDirect3DSurface9* other = c.side == Side::kSource ? destination.Get() : source.Get();
  const Picture expected = Write(written, c.write, first);
  EXPECT_TRUE(SamePicture(ReadBack(written), expected));
  EXPECT_TRUE(SamePicture(ReadBack(other), first));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, D3D9SharedCopyTest,
    ::testing::Values(Case9{"source_locked", Side::kSource, Write9::kLock},
                      Case9{"source_locked_discarding", Side::kSource, Write9::kLockDiscard},
                      Case9{"source_part_locked_discarding", Side::kSource, Write9::kLockDiscardPart},
                      Case9{"destination_locked", Side::kDestination, Write9::kLock},
                      Case9{"destination_locked_discarding", Side::kDestination, Write9::kLockDiscard},
                      Case9{"destination_part_locked", Side::kDestination, Write9::kLockPart}),
    CaseName<Case9>);

// Copies a to b and b to c, so three textures come to hold one picture. Then a is overwritten
// whole and b in part: a must show seed 2, b seed 1 with the part changed, and c seed 1 untouched.
TEST_F(D3D11ShareTest, AChainOfWholeCopiesKeepsEachPictureThroughWritesAtEitherEnd) {
  ComPtr<ID3D11Texture2D> a = NewStaging(), b = NewStaging(), c = NewStaging();
  Fill(a.Get(), Pattern(kNv12, 1));
  {
    HeldCopies held;  // both copies queued when the first write comes
    context_->CopyResource(b.Get(), a.Get());
    context_->CopyResource(c.Get(), b.Get());
    // The writer's way: not waiting, and discarding what the texture held.
    D3D11_MAPPED_SUBRESOURCE mapped;
    // While the copies are held, a is still to be read by the first one, so a map that may not
    // wait has to be refused. Nothing is mapped then, and no Unmap follows.
    EXPECT_EQ(context_->Map(a.Get(), 0, D3D11_MAP_WRITE_DISCARD, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped),
              DXGI_ERROR_WAS_STILL_DRAWING);
  }
  // The hold has ended and this map has no DO_NOT_WAIT flag, so it may wait for the queued copies.
  // The last argument of each Write only serves to build the returned picture, which is not used
  // here.
  Write(a.Get(), Write11::kMapDiscard, Pattern(kNv12, 1));
  Write(b.Get(), Write11::kMapPart, Pattern(kNv12, 1));
  EXPECT_TRUE(SamePicture(ReadBack(a.Get()), Pattern(kNv12, 2)));
  EXPECT_TRUE(SamePicture(ReadBack(b.Get()), WithLumaPart(Pattern(kNv12, 1), kNv12)));
  EXPECT_TRUE(SamePicture(ReadBack(c.Get()), Pattern(kNv12, 1)));
}

TEST_F(D3D11ShareTest, APartialCopyOntoASharedTextureKeepsTheRestOfItsPicture) {
  ComPtr<ID3D11Texture2D> a = NewStaging(), b = NewStaging(), patch = NewStaging();
  Fill(a.Get(), Pattern(kNv12, 1));
  Fill(patch.Get(), Pattern(kNv12, 3));
  context_->CopyResource(b.Get(), a.Get());
  const D3D11_BOX box = {kPartLeft, kPartTop, 0, kPartRight, kPartBottom, 1};
  // The part lands at (2, 4) and so covers [2, 130) x [4, 68) of b. Everything outside must still
  // be the picture shared with a, and a itself must not change.
  context_->CopySubresourceRegion(b.Get(), 0, 2, 4, 0, patch.Get(), 0, &box);
  Picture expected = Pattern(kNv12, 1);
  // The even target keeps chroma aligned: chroma rows 16 to 47 of the patch go to chroma rows 2 to
  // 33.
  expected.Copy(Pattern(kNv12, 3), kPartLeft, kPartTop, kPartRight, kPartBottom, 2, 4);
  EXPECT_TRUE(SamePicture(ReadBack(b.Get()), expected));
  EXPECT_TRUE(SamePicture(ReadBack(a.Get()), Pattern(kNv12, 1)));
}

TEST_F(D3D11ShareTest, EitherSideMayGoWhileItsWholeCopyIsQueued) {
  for (Side gone : {Side::kSource, Side::kDestination}) {
    SCOPED_TRACE(gone == Side::kSource ? "source released" : "destination released");
    ComPtr<ID3D11Texture2D> source = NewStaging(), destination = NewStaging();
    Fill(source.Get(), Pattern(kNv12, 1));
    {
      // The hold makes sure that Reset drops the test's reference before the copy runs. The queued
      // copy must still find valid memory on both sides.
      HeldCopies held;
      context_->CopyResource(destination.Get(), source.Get());
      (gone == Side::kSource ? source : destination).Reset();
    }
    // A reference to the pointer, not a second ComPtr, so that the test holds the remaining
    // texture just once.
    ComPtr<ID3D11Texture2D>& kept = gone == Side::kSource ? destination : source;
    EXPECT_TRUE(SamePicture(ReadBack(kept.Get()), Pattern(kNv12, 1)));
    // Alone with the memory now: a write in place, seen as written.
    Write(kept.Get(), Write11::kMapPart, Pattern(kNv12, 1));
    EXPECT_TRUE(SamePicture(ReadBack(kept.Get()), WithLumaPart(Pattern(kNv12, 1), kNv12)));
  }
}

}  // namespace
}  // namespace d3d_test

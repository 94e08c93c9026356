// Ordinals 341, 401, 406 and the two named services of the host stand-in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "host_control.h"
#include "platform/host_services.h"

namespace {

using qdx::host::WideString;

// Pointers that the stand-in only hands back; never dereferenced.
IDirect3DDevice9* const kDevice9 = reinterpret_cast<IDirect3DDevice9*>(uintptr_t{0x9000});
ID3D11Device* const kDevice11 = reinterpret_cast<ID3D11Device*>(uintptr_t{0x11000});

class HostServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { qdx::host::Reset(); }
  void TearDown() override { qdx::host::Reset(); }

  static WideString Directory(int capacity = kHostDirectoryCapacity) {
    // The '#' fill makes a missing terminator visible: without a NUL, find returns npos and the
    // result keeps the filler. The extra unit lies beyond the full capacity.
    WideString buffer(static_cast<size_t>(kHostDirectoryCapacity) + 1, W('#'));
    HostGetDirectory(buffer.data(), capacity);
    return buffer.substr(0, buffer.find(W('\0')));
  }
};

D3DDeviceInfo Description(uint32_t vendorId, const char* name) {
  D3DDeviceInfo info{};
  // The zeroed record and the copy limit of one less than the field keep the name terminated.
  info.vendorId = vendorId;
  info.deviceId = 0x67DF;
  std::strncpy(info.adapterName, name, sizeof info.adapterName - 1);
  return info;
}

// The directory of this test program, which is where the build puts ZR_Log.DLL too.
WideString ProgramDirectory() {
  char path[PATH_MAX];
  // readlink adds no NUL, so the string is built from the returned length. A failure returns -1,
  // which becomes an empty path and then an empty directory.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string exe(path, static_cast<size_t>(length > 0 ? length : 0));
  const std::string directory = exe.substr(0, exe.find_last_of('/'));
  return WideString(directory.begin(), directory.end());
}

TEST_F(HostServicesTest, DirectoryDefaultsToTheLibrarysOwnWithoutSeparator) {
  const WideString directory = Directory();
  EXPECT_EQ(directory, ProgramDirectory());
  // This must stop the test, because back() on an empty string is undefined.
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), W('/'));
}

TEST_F(HostServicesTest, DirectoryCanBeSetAndIsCutToTheBuffer) {
  qdx::host::SetHostDirectory(W("C:\\Program Files\\Host"));
  EXPECT_EQ(Directory(), W("C:\\Program Files\\Host"));
  // The capacity counts the terminator, so 6 leaves room for the five units C, :, \, P and r.
  EXPECT_EQ(Directory(6), W("C:\\Pr")) << "five units and the NUL";
  // With no capacity, or with no buffer, the call returns 0; the marker shows that nothing was
  // written at capacity 0.
  WCHAR untouched = W('#');
  EXPECT_EQ(HostGetDirectory(&untouched, 0), 0);
  EXPECT_EQ(untouched, W('#'));
  EXPECT_EQ(HostGetDirectory(nullptr, 10), 0);
  // A null directory brings back the default, which is the program's own directory.
  qdx::host::SetHostDirectory(nullptr);
  EXPECT_EQ(Directory(), ProgramDirectory());
  // Three calls through Directory() with the set path or its cut form and the default, plus the
  // two refused direct calls, make five; refused calls count too.
  EXPECT_EQ(qdx::host::Calls().directory, 5u);
}

TEST_F(HostServicesTest, SharedDevicesAreHandedOutAsSet) {
  // Both variables start non-null, so the nulls expected below prove that the service wrote them
  // and did not just leave them alone.
  IDirect3DDevice9* device9 = kDevice9;
  ID3D11Device* device11 = kDevice11;
  HostGetD3D9Device(&device9);
  HostGetD3D11Device(&device11);
  EXPECT_EQ(device9, nullptr) << "no device at the start";
  EXPECT_EQ(device11, nullptr);

  qdx::host::SetD3D9Device(kDevice9);
  qdx::host::SetD3D11Device(kDevice11);
  HostGetD3D9Device(&device9);
  HostGetD3D11Device(&device11);
  EXPECT_EQ(device9, kDevice9);
  EXPECT_EQ(device11, kDevice11);
  // This snapshot is taken before the Reset below, so it holds two calls for each API and not the
  // later third D3D11 call.
  const qdx::host::ServiceCalls calls = qdx::host::Calls();
  EXPECT_EQ(calls.d3d9Device, 2u);
  EXPECT_EQ(calls.d3d11Device, 2u);

  qdx::host::Reset();
  HostGetD3D11Device(&device11);
  EXPECT_EQ(device11, nullptr);
}

TEST_F(HostServicesTest, DescriptionsAreCopiesKeptPerDeviceAndPerApi) {
  EXPECT_EQ(GetD3D9DeviceInfo(kDevice9), nullptr);
  D3DDeviceInfo amd = Description(0x1002, "AMD Radeon RX 580");
  qdx::host::SetD3D9DeviceInfo(kDevice9, &amd);
  amd.vendorId = 0;  // the stand-in kept its own copy
  const D3DDeviceInfo* info = GetD3D9DeviceInfo(kDevice9);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->vendorId, 0x1002u);
  EXPECT_STREQ(info->adapterName, "AMD Radeon RX 580");
  // The casts pass an address that is known to one API only, so a table shared by both APIs, or
  // one that ignored the device, would fail on these two lines.
  EXPECT_EQ(GetD3D9DeviceInfo(reinterpret_cast<IDirect3DDevice9*>(kDevice11)), nullptr) << "another device";
  EXPECT_EQ(GetD3D11DeviceInfo(reinterpret_cast<ID3D11Device*>(kDevice9)), nullptr) << "the other API";

  const D3DDeviceInfo nvidia = Description(0x10DE, "NVIDIA GeForce RTX 3060");
  qdx::host::SetD3D11DeviceInfo(kDevice11, &nvidia);
  ASSERT_NE(GetD3D11DeviceInfo(kDevice11), nullptr);
  EXPECT_EQ(GetD3D11DeviceInfo(kDevice11)->vendorId, 0x10DEu);

  // A null record removes the stored one, so the device is unknown again.
  qdx::host::SetD3D9DeviceInfo(kDevice9, nullptr);
  EXPECT_EQ(GetD3D9DeviceInfo(kDevice9), nullptr);
  const qdx::host::ServiceCalls calls = qdx::host::Calls();
  // Lookups that find nothing count as well: two hits or misses on kDevice9 before the cast, the
  // cast itself and the one after removal make four. D3D11 has one miss and two hits.
  EXPECT_EQ(calls.d3d9DeviceInfo, 4u);
  EXPECT_EQ(calls.d3d11DeviceInfo, 3u);
  qdx::host::Reset();
  EXPECT_EQ(GetD3D11DeviceInfo(kDevice11), nullptr);
}

}  // namespace

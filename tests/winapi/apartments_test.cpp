// COM apartments: one per thread, counted, with the mode fixed by the first initialisation.
#include <gtest/gtest.h>

#include <thread>

#include "platform/platform.h"

namespace {

// Each case runs on a fresh thread, so that no apartment is left over from another test.
template <class Body>
void OnNewThread(Body body) {
  // Joins before returning, so the body may capture the caller's locals by reference, and in a
  // nested call the outer thread keeps its apartment while the inner one runs.
  std::thread(body).join();
}

TEST(Apartments, SingleThreadedIsCountedAndLeftByTheLastUninitialize) {
  OnNewThread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // A refused request is not counted. The three successful calls, S_OK and twice S_FALSE, need
    // three CoUninitialize calls: after two of them one is left and the mode is still fixed.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE)
        << "one initialisation is left";
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "the thread has left its apartment";
    CoUninitialize();
  });
}

TEST(Apartments, AfterMultithreadedASingleThreadedRequestChangesMode) {
  OnNewThread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // Two calls to undo S_OK and S_FALSE; the refused request between them needs none.
    CoUninitialize();
    CoUninitialize();
  });
}

TEST(Apartments, EachThreadHasItsOwn) {
  OnNewThread([] {
    // Stays initialised as multithreaded during the inner thread, so a shared apartment would
    // answer the inner request with RPC_E_CHANGED_MODE.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    OnNewThread([] {
      EXPECT_EQ(CoInitialize(nullptr), S_OK) << "another thread's apartment does not carry over";
      CoUninitialize();
    });
    CoUninitialize();
  });
}

TEST(Apartments, UninitializeWithoutInitializeDoesNothing) {
  OnNewThread([] {
    // Must leave no trace: the next initialisation still has to count as the thread's first and
    // return S_OK.
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
}

}  // namespace

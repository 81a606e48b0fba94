// The attach/detach handler, driven directly on the library's code.
#include <windows.h>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "tdapi.h"

namespace {

// Feeds made-up module handles to frame::HandleLoaderReason and reads back the attach count, the
// manager and the module handle after the calls. That state lives in the frame and not in a
// fixture, so the steps depend on their order, and each process attach is matched by a detach
// before the test ends. The version function is called directly, apart from that sequence.
HINSTANCE FakeModule(int n) {
  return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x10000 * n));
}

TEST(Attach, FirstAttachMakesTheSingletonLastDetachDeletesIt) {
  // The counts below are absolute: an attach still outstanding ends the test here.
  ASSERT_EQ(frame::AttachCount(), 0);
  ASSERT_EQ(frame::Manager(), nullptr);

  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(1), DLL_PROCESS_ATTACH));
  ManagerControl* first = frame::Manager();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(frame::ModuleHandle(), FakeModule(1));
  EXPECT_EQ(frame::AttachCount(), 1);

  // A second attach neither replaces the singleton nor the module handle.
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(2), DLL_PROCESS_ATTACH));
  EXPECT_EQ(frame::Manager(), first);
  EXPECT_EQ(frame::ModuleHandle(), FakeModule(1));
  EXPECT_EQ(frame::AttachCount(), 2);

  // Thread notifications change nothing.
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(3), DLL_THREAD_ATTACH));
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(3), DLL_THREAD_DETACH));
  EXPECT_EQ(frame::AttachCount(), 2);
  EXPECT_EQ(frame::Manager(), first);

  // The count falls from 2 to 1, so the manager stays; the next detach reaches 0 and deletes it.
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(1), DLL_PROCESS_DETACH));
  EXPECT_EQ(frame::Manager(), first);
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(1), DLL_PROCESS_DETACH));
  EXPECT_EQ(frame::Manager(), nullptr);
  EXPECT_EQ(frame::AttachCount(), 0);

  // A later attach makes a singleton again.
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(4), DLL_PROCESS_ATTACH));
  EXPECT_NE(frame::Manager(), nullptr);
  EXPECT_TRUE(frame::HandleLoaderReason(FakeModule(4), DLL_PROCESS_DETACH));
  EXPECT_EQ(frame::Manager(), nullptr);
}

TEST(ApiVersion, NullPointerWritesNothingValidPointerGetsTheVersion) {
  EXPECT_EQ(TdGetApiVersion(nullptr), TDERR_NULL_POINTER);
  // The filler differs from the expected 65538 (0x00010002), so a call that writes nothing is
  // noticed.
  DWORD version = 0xBDBDBDBD;
  EXPECT_EQ(TdGetApiVersion(&version), TD_OK);
  EXPECT_EQ(version, 65538u);
}

}  // namespace

// The command line that a started manager receives, for sets of launch flags, and what the
// library keeps of the processes it starts: nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using test_support::TextPath;
using Lines = std::vector<std::string>;

// Handles that this process holds, counted in the system's handle table: the process's own
// handle count is not kept by every platform (Wine reports 0).
int OwnHandleCount() {
  struct HandleEntry {
    ULONG processId;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
  };
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
  using QueryFunction = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<char> buffer(1 << 16);
  LONG status;
  ULONG needed = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                         &needed)) == kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return -1;
  const HandleTable* table = reinterpret_cast<const HandleTable*>(buffer.data());
  int count = 0;
  for (ULONG i = 0; i < table->count; ++i) {
    if (table->entries[i].processId == GetCurrentProcessId()) ++count;
  }
  return count;
}

class CommandLine : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
  }
};

TEST_F(CommandLine, HoldsOnlyTheSwitchesOfTheFlagsInTheirFixedOrder) {
  struct Row {
    DWORD flags;
    const char* commandLine;
  };
  const Row rows[] = {
      {0x00000000, ""},
      {0x00000001, " -r"},
      {0x00000002, " -d"},
      {0x00000003, " -d"},  // -d takes the place of -r
      {0x00000010, " -v"},
      {0x00000100, " -l1"},
      {0x00000200, " -l2"},
      {0x00001000, " -ic"},
      {0x00010000, " -c"},
      {0x00011000, " -c -ic"},
      {0x00011313, " -d -v -l1 -l2 -c -ic"},  // every flag
      {0x00011311, " -r -v -l1 -l2 -c -ic"},
      {0xFFFEECEC, ""},  // every other bit
      {0xFFFFFFFF, " -d -v -l1 -l2 -c -ic"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "flags 0x" << std::hex << row.flags);
    EndLaunches();
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, row.flags), TD_OK);
    Lines received = LaunchedCommandLines();
    ASSERT_EQ(received.size(), 1u);
    if (*row.commandLine == '\0') {
      // An empty command line is the platform's to fill: Wine puts the quoted program name
      // in its place, Windows may pass it on empty.
      const std::string quoted = "\"" + test_support::StandinPath() + "\"";
      EXPECT_TRUE(received[0].empty() || received[0] == quoted) << received[0];
    } else {
      EXPECT_EQ(received[0], row.commandLine);
    }
  }
}

TEST_F(CommandLine, NoHandleOfAStartedProcessStaysOpen) {
  // The first start may set up handles of the process's own that stay, whatever the library does.
  ASSERT_EQ(TdSetAppStatus(TD_APP_START, 0), TD_OK);
  EndLaunches();
  const int before = OwnHandleCount();
  ASSERT_GT(before, 0);
  constexpr int kStarts = 3;
  for (int i = 0; i < kStarts; ++i) {
    ASSERT_EQ(TdSetAppStatus(TD_APP_START, 0), TD_OK);
    EndLaunches();
  }
  // A process and a thread handle kept per start would show as 2 * kStarts more.
  EXPECT_EQ(OwnHandleCount(), before);
}

}  // namespace
}  // namespace process_control_test

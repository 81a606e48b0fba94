// A start whose text buffers cannot get the memory they need: nothing is read past the block
// that was had, and nothing is launched with a command line that lost its switches.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_fixture.h"
#include "tdapi.h"
#include "memory_double.h"

namespace process_control_test {
namespace {

using test_support::LaunchFixture;
using test_support::MemoryCall;
using test_support::TextPath;
using Lines = std::vector<std::string>;

// What the memory calls refuse.
struct Refusals {
  unsigned refusedAllocations;  // bit n: the n-th allocation, counted from 0, fails
  bool refuseGrowth;            // every re-allocation fails
};

void Refuse(test_support::MemoryDouble& memory, const Refusals& refusals) {
  for (int n = 0; n < 32; ++n) {
    if ((refusals.refusedAllocations >> n & 1u) != 0) {
      memory.Refuse(MemoryCall::kAllocate, ERROR_NOT_ENOUGH_MEMORY, n + 1, 1);
    }
  }
  if (refusals.refuseGrowth) memory.Refuse(MemoryCall::kReallocate, ERROR_NOT_ENOUGH_MEMORY);
}

class RefusedMemory : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    StoreUserPath(TextPath(test_support::StandinPath()));
  }
};

TEST_F(RefusedMemory, StartFailsWithoutLaunchingAnything) {
  struct Row {
    const char* what;
    Refusals refusals;
    DWORD flags;
    TDRESULT expected;
  };
  // The path's buffer is made first, then the command line's; each starts with one allocation,
  // and the path's grows to take 512 bytes.
  const Row rows[] = {
      {"no memory at all", {~0u, true}, TD_LAUNCH_V, TDERR_PATH_READ},
      // The reader would write 512 bytes into the first, smaller block.
      {"no room for the 512-byte path", {0u, true}, TD_LAUNCH_V, TDERR_PATH_READ},
      {"no block for the switches", {~1u, false}, TD_LAUNCH_V, TDERR_LAUNCH_FAILED},
      // Even without switches the command line must be a block of its own.
      {"no block for an empty command line", {~1u, false}, 0, TDERR_LAUNCH_FAILED},
      // A switch that could not be appended is not left out of a launch that goes ahead.
      {"memory back after the switches were lost", {0x6u, false}, TD_LAUNCH_V, TDERR_LAUNCH_FAILED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TDRESULT result;
    {
      test_support::MemoryDouble memory;
      Refuse(memory, row.refusals);
      result = TdSetAppStatus(TD_APP_START, row.flags);
    }
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(RunningStandins(), 0u);
    EXPECT_EQ(LaunchRecord(), Lines{});
  }
  // With memory back, the same start succeeds.
  EXPECT_EQ(TdSetAppStatus(TD_APP_START, TD_LAUNCH_V), TD_OK);
  EXPECT_EQ(LaunchedCommandLines(), Lines{" -v"});
}

}  // namespace
}  // namespace process_control_test

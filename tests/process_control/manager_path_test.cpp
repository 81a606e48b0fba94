// Where a start finds the manager's program: the per-user "TandrelPath", else the machine-wide
// one, and what becomes of a path that cannot be read or names no program.
#include <gtest/gtest.h>

#include "known_names.h"
#include "launch_fixture.h"
#include "tdapi.h"

namespace process_control_test {
namespace {

using test_support::ExpandPath;
using test_support::LaunchFixture;
using test_support::NoPath;
using test_support::StoredPath;
using test_support::TextPath;
using Lines = std::vector<std::string>;

StoredPath Unterminated(const std::string& text) { return {true, REG_SZ, text}; }

// A path of length characters that names no program.
std::string PathOfLength(size_t length) {
  std::string path = "C:\\";
  path.append(length - path.size(), 'x');
  return path;
}

class ManagerPath : public LaunchFixture {
 protected:
  // A start with -v gives expected, having launched the stand-in once or nothing at all.
  void ExpectStart(TDRESULT expected, bool launched) {
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, TD_LAUNCH_V), expected);
    if (launched) {
      EXPECT_EQ(LaunchedCommandLines(), Lines{" -v"});
      EXPECT_EQ(RunningStandins(), 1u);
    } else {
      EXPECT_EQ(RunningStandins(), 0u);
      EXPECT_EQ(LaunchRecord(), Lines{});
    }
  }
};

TEST_F(ManagerPath, PerUserFirstThenMachineWide) {
  const std::string standin = test_support::StandinPath();
  const std::string nowhere = "C:\\no such directory\\manager.exe";
  struct Row {
    const char* what;
    StoredPath user;
    StoredPath machine;
    TDRESULT expected;
    bool launched;
  };
  const Row rows[] = {
      // Both reads deliver the empty fallback; starting a program without a name fails.
      {"nothing stored", NoPath(), NoPath(), TDERR_LAUNCH_FAILED, false},
      {"per-user path", TextPath(standin), NoPath(), TD_OK, true},
      {"per-user path over a machine-wide one", TextPath(standin), TextPath(nowhere), TD_OK, true},
      {"machine-wide path", NoPath(), TextPath(standin), TD_OK, true},
      {"empty per-user path, machine-wide path", TextPath(""), TextPath(standin), TD_OK, true},
      {"per-user path stored without a terminator", Unterminated(standin), NoPath(), TD_OK, true},
      // The per-user read fails but leaves its text, so the machine-wide path is not read.
      {"per-user expandable path", ExpandPath(standin), TextPath(standin), TDERR_PATH_READ, false},
      {"machine-wide expandable path", NoPath(), ExpandPath(standin), TDERR_PATH_READ, false},
      {"machine-wide path of 512 characters", TextPath(""), TextPath(PathOfLength(512)),
       TDERR_PATH_READ, false},
      {"machine-wide path of 511 characters, no program", NoPath(), TextPath(PathOfLength(511)),
       TDERR_LAUNCH_FAILED, false},
      {"per-user path naming no program", TextPath(nowhere), TextPath(standin), TDERR_LAUNCH_FAILED,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    test_support::DeleteManagerSettings();
    StoreUserPath(row.user);
    StoreMachinePath(row.machine);
    ExpectStart(row.expected, row.launched);
  }
}

// The manager is a 32-bit program, so its machine-wide path lies in the 32-bit view of
// HKEY_LOCAL_MACHINE\Software; both builds start from there and never from the 64-bit view.
TEST_F(ManagerPath, MachineWidePathIsReadInThe32BitView) {
  if (!test_support::MachineHasTwoViews()) GTEST_SKIP() << "this system has one view only";
  using test_support::MachineView;
  const std::string standin = test_support::StandinPath();
  const std::string nowhere = "C:\\no such directory\\manager.exe";
  struct Row {
    const char* what;
    const std::string* in32;  // null: nothing stored in that view
    const std::string* in64;
    TDRESULT expected;
    bool launched;
  };
  const Row rows[] = {
      {"32-bit view only", &standin, nullptr, TD_OK, true},
      // An empty program name, as with nothing stored at all.
      {"64-bit view only", nullptr, &standin, TDERR_LAUNCH_FAILED, false},
      {"the 32-bit view wins", &standin, &nowhere, TD_OK, true},
      {"the 64-bit view is not read", &nowhere, &standin, TDERR_LAUNCH_FAILED, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EndLaunches();
    test_support::DeleteManagerSettings();
    for (MachineView view : {MachineView::k32Bit, MachineView::k64Bit}) {
      const std::string* path = view == MachineView::k32Bit ? row.in32 : row.in64;
      if (path == nullptr) continue;
      test_support::SetMachineValueInView(view, known::kCoreSection, known::kPathValue, REG_SZ,
                                          path->c_str(), static_cast<DWORD>(path->size() + 1));
    }
    ExpectStart(row.expected, row.launched);
  }
}

}  // namespace
}  // namespace process_control_test

// Where a start finds the manager's program: the per-user "TandrelPath", else the machine-wide
// one, and what becomes of a path that cannot be read or names no program.
#include <gtest/gtest.h>

#include "known_names.h"
#include "launch_fixture.h"
#include "manager_path.h"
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
StoredPath Stored(DWORD type, const std::string& bytes) { return {true, type, bytes}; }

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

// The read itself, as the start makes it and a tool reports it: which read decided, its store
// code, what each read met in the registry, and the text left in the buffer.
TEST_F(ManagerPath, ReadReportsWhatTheStartFinds) {
  using Found = settings::FoundValue;
  using process_control::PathSource;
  const std::string program = "C:\\Program Files\\Manager\\manager.exe";
  const std::string other = "C:\\other.exe";
  const std::string longest = PathOfLength(511);
  const DWORD size = static_cast<DWORD>(program.size() + 1);
  const Found kNotRead = {ERROR_SUCCESS, REG_NONE, 0};
  const Found kAbsent = {ERROR_FILE_NOT_FOUND, REG_NONE, 0};
  struct Row {
    const char* what;
    StoredPath user;
    StoredPath machine;
    PathSource decided;
    LONG code;
    std::string text;  // what the buffer holds when the code is 0
    Found userFound;
    Found machineFound;
  };
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const Row rows[] = {
      {"nothing stored", NoPath(), NoPath(), PathSource::kMachine, known::kStoreOk, "", kAbsent, kAbsent},
      {"per-user path", TextPath(program), TextPath(other), PathSource::kUser, known::kStoreOk, program, {ERROR_SUCCESS, REG_SZ, size}, kNotRead},
      {"per-user path without a terminator", Unterminated(program), NoPath(), PathSource::kUser, known::kStoreOk, program, {ERROR_SUCCESS, REG_SZ, size - 1}, kNotRead},
      {"empty per-user path", TextPath(""), TextPath(program), PathSource::kMachine, known::kStoreOk, program, {ERROR_SUCCESS, REG_SZ, 1}, {ERROR_SUCCESS, REG_SZ, size}},
      // A read that fails but leaves text decides as well.
      {"per-user expandable path", ExpandPath(program), TextPath(other), PathSource::kUser, known::kStoreWrongType, "", {ERROR_SUCCESS, REG_EXPAND_SZ, size}, kNotRead},
      {"machine-wide path of 512 characters", NoPath(), TextPath(PathOfLength(512)), PathSource::kMachine, known::kStoreBufferSize, "", kAbsent, {ERROR_MORE_DATA, REG_SZ, 513}},
      {"machine-wide path of 511 characters", NoPath(), TextPath(longest), PathSource::kMachine, known::kStoreOk, longest, kAbsent, {ERROR_SUCCESS, REG_SZ, 512}},
      // A per-user value that is no text is judged by its first byte as stored, not by a first
      // wide character made of two bytes.
      {"per-user binary beginning with a zero byte", Stored(REG_BINARY, std::string("\0A", 2)), TextPath(program), PathSource::kMachine, known::kStoreOk, program, {ERROR_SUCCESS, REG_BINARY, 1}, {ERROR_SUCCESS, REG_SZ, size}},
      {"per-user number 256", Stored(REG_DWORD, std::string("\0\1\0\0", 4)), TextPath(program), PathSource::kMachine, known::kStoreOk, program, {ERROR_SUCCESS, REG_DWORD, 2}, {ERROR_SUCCESS, REG_SZ, size}},
      {"per-user number 65", Stored(REG_DWORD, std::string("A\0\0\0", 4)), TextPath(program), PathSource::kUser, known::kStoreWrongType, "", {ERROR_SUCCESS, REG_DWORD, 2}, kNotRead},
  };
  // clang-format on
  auto expectFound = [](const char* read, const Found& found, const Found& expected) {
    SCOPED_TRACE(read);
    EXPECT_EQ(found.status, expected.status);
    EXPECT_EQ(found.type, expected.type);
    EXPECT_EQ(found.size, expected.size);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test_support::DeleteManagerSettings();
    StoreUserPath(row.user);
    StoreMachinePath(row.machine);
    std::vector<wchar_t> buffer(process_control::kPathBufferSize, static_cast<wchar_t>(0xBDBD));
    process_control::ManagerPath path = process_control::ReadManagerPath(buffer.data());
    EXPECT_EQ(path.decided, row.decided);
    EXPECT_EQ(&path.Deciding(), row.decided == PathSource::kUser ? &path.user : &path.machine);
    EXPECT_EQ(path.Deciding().code, row.code);
    expectFound("per-user read", path.user.found, row.userFound);
    expectFound("machine-wide read", path.machine.found, row.machineFound);
    if (row.code == known::kStoreOk) {
      // The rows' texts are ASCII: each byte is one wide character.
      const std::wstring expected(row.text.begin(), row.text.end());
      EXPECT_EQ(std::wstring(buffer.data(), expected.size() + 1),
                std::wstring(expected.c_str(), expected.size() + 1));
    }
  }
}

}  // namespace
}  // namespace process_control_test

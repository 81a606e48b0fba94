// The stand-in manager's own behaviour where the tests of the other subsystems rely on it: its
// settings from the environment when it is started the way the library starts the manager,
// quitting, and the transport menu commands.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "registry_fixture.h"
#include "standin.h"

namespace {

using test_support::MenuLine;
using test_support::RequestLine;
using test_support::Standin;
using Lines = std::vector<std::string>;

using known::kAcknowledged;
using known::kRequestMessage;
// The wParam that makes kRequestMessage ask the manager to quit. The record line for it is built
// from known::kQuit, a separate name that is spelt out where it is used.
constexpr WPARAM kQuit = 1;
constexpr const char* kTransports = known::kManagerSection;

class StandinManager : public test_support::ManagerFixture {};

// A process started as the library starts the manager: application name, and a command line
// that holds only the switches.
class LibraryStyleLaunch {
 public:
  // The switches become the whole command line, with no program name in front, unlike RunToExit,
  // which puts one there. A failed start leaves no exception, so the test must ask Started()
  // before it goes on.
  explicit LibraryStyleLaunch(const char* switches) {
    test_support::ChildStart how;
    how.inheritHandles = true;
    how.creationFlags = NORMAL_PRIORITY_CLASS;
    started_ = test_support::StartChild(test_support::StandinPath(), switches, how, &process_);
  }
  // Ends the process by force, whatever state the test left it in. TerminateProcess returns before
  // the process is gone, so the wait lets its window and its open record file disappear before the
  // test goes on to delete that file.
  ~LibraryStyleLaunch() {
    if (!started_) return;
    TerminateProcess(process_.Process(), 1);
    WaitForSingleObject(process_.Process(), 10000);
  }
  LibraryStyleLaunch(const LibraryStyleLaunch&) = delete;
  LibraryStyleLaunch& operator=(const LibraryStyleLaunch&) = delete;
  bool Started() const { return started_; }

 private:
  bool started_ = false;
  win32::UniqueProcessInformation process_;
};

// Runs the stand-in with arguments until it exits by itself (bounded), its standard output and
// error going to one file, whose text lands in *output; false if it had to be ended.
bool RunToExit(const std::string& arguments, DWORD* exitCode, std::string* output) {
  std::string errorPath = test_support::TempFilePath("standin-stderr");
  // The TRUE makes the file handle inheritable. Without it the child could not write to the handle
  // it is given as its output and error.
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE errorFile = CreateFileA(errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // This early return leaves *exitCode and *output as the caller set them, so callers start
  // exitCode at a value that their own check rejects.
  if (errorFile == INVALID_HANDLE_VALUE) return false;
  test_support::ChildStart how;
  how.inheritHandles = true;
  how.in = GetStdHandle(STD_INPUT_HANDLE);
  how.out = errorFile;
  how.err = errorFile;
  win32::UniqueProcessInformation process;
  bool started = test_support::StartChild(test_support::StandinPath(),
                                          "standin_manager.exe " + arguments, how, &process);
  // The child holds its own inherited copy, so this one is no longer needed. Left open, it would
  // make the DeleteFileA below fail, as the file was opened without delete sharing.
  CloseHandle(errorFile);
  bool exited = false;
  if (started) {
    exited = WaitForSingleObject(process.Process(), 60000) == WAIT_OBJECT_0;
    if (!exited) {
      TerminateProcess(process.Process(), 1);
      // Waits for the forced end to take effect, so that the exit code read next is a final one
      // and not STILL_ACTIVE.
      WaitForSingleObject(process.Process(), 10000);
    }
    GetExitCodeProcess(process.Process(), exitCode);
  }
  std::string text;
  // Puts a newline after each line read, the last one included, so the texts that callers compare
  // with must end in a newline too.
  for (const std::string& line : test_support::ReadLines(errorPath)) text += line + "\n";
  *output = text;
  DeleteFileA(errorPath.c_str());
  return exited;
}

// Polls the file until one line equals the given text as a whole; a line that merely contains it
// does not count. The file is read at least once, even with ms at 0. The unsigned subtraction
// survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives 32.
bool WaitForLine(const std::string& path, const std::string& line, DWORD ms) {
  DWORD start = GetTickCount();
  do {
    for (const std::string& recorded : test_support::ReadLines(path)) {
      if (recorded == line) return true;
    }
    Sleep(10);
  } while (GetTickCount() - start < ms);
  return false;
}

TEST_F(StandinManager, TakesItsSettingsFromTheEnvironmentWhenStartedWithSwitchesOnly) {
  std::string record = test_support::TempFilePath("launch");
  // The variables must be set before the launch, because a process gets its copy of the
  // environment when it is created.
  test_support::ScopedEnvironment environment;
  environment.Set("TDSTANDIN_RECORD", record);
  environment.Set("TDSTANDIN_QUIET", "1");
  environment.Set("TDSTANDIN_CHECK_REPLY", "0");
  environment.Set("TDSTANDIN_SYNC_REPLY", "0x7");
  {
    // The inner block ends the process before the record file is deleted. The leading blank in the
    // switches is part of the check: it must come back inside the brackets of the cmdline line.
    LibraryStyleLaunch launch(" -d -v -l1 -c -ic");
    ASSERT_TRUE(launch.Started());
    ASSERT_TRUE(WaitForLine(record, "ready", 60000));
    HWND window = FindWindowA(known::kManagerClass, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, kRequestMessage, 0, 0), 0);
    // Request 2 is answered from TDSTANDIN_SYNC_REPLY, so the text 0x7 has to be read with its
    // hexadecimal prefix.
    EXPECT_EQ(SendMessageA(window, kRequestMessage, 2, 0), 7);
    EXPECT_EQ(test_support::ReadLines(record),
              (Lines{"cmdline [ -d -v -l1 -c -ic]", "ready", RequestLine(known::kCheckApiStatus),
                     RequestLine(known::kGetSyncStatus)}));
  }
  DeleteFileA(record.c_str());
}

TEST_F(StandinManager, EnvironmentIsRestoredAfterTheTest) {
  // Set directly, outside ScopedEnvironment, so that there is an earlier value to restore. For the
  // same reason the test has to remove it by hand at its end.
  SetEnvironmentVariableA("TDSTANDIN_MENU", "ignore");
  {
    test_support::ScopedEnvironment environment;
    environment.Set("TDSTANDIN_MENU", "toggle");
    environment.Set("TDSTANDIN_QUIT", "refuse");
    // The variable has now been changed twice in one scope. Restoring must bring back the value
    // from before the first change, "ignore", and not "toggle".
    environment.Unset("TDSTANDIN_MENU");
    EXPECT_EQ(GetEnvironmentVariableA("TDSTANDIN_MENU", nullptr, 0), 0u);
  }
  char value[16] = {};
  // The count is the length without the terminator. "toggle" has six letters as well, so it is the
  // text comparison below that tells the two values apart.
  EXPECT_EQ(GetEnvironmentVariableA("TDSTANDIN_MENU", value, sizeof value), 6u);
  EXPECT_STREQ(value, "ignore");
  EXPECT_EQ(GetEnvironmentVariableA("TDSTANDIN_QUIT", nullptr, 0), 0u);
  SetEnvironmentVariableA("TDSTANDIN_MENU", nullptr);
}

TEST_F(StandinManager, WindowAppearsOnlyAfterTheWindowDelay) {
  // Taken before the process is started, so the time measured includes the whole delay and the
  // lower bound of 3000 ms holds however slow the start is.
  DWORD start = GetTickCount();
  // Three seconds: the look for the window right after the start must come before it even on
  // a busy host.
  Standin standin({"--window-delay=3000"}, false);
  ASSERT_TRUE(standin.Running());
  EXPECT_EQ(FindWindowA(known::kManagerClass, nullptr), nullptr);
  ASSERT_TRUE(standin.WaitForWindow(60000));
  EXPECT_GE(GetTickCount() - start, 3000u);
  EXPECT_EQ(FindWindowA(known::kManagerClass, nullptr), standin.Window());
}

TEST_F(StandinManager, EndStrayManagersEndsManagersStartedElsewhere) {
  std::string record = test_support::TempFilePath("stray");
  test_support::ScopedEnvironment environment;
  environment.Set("TDSTANDIN_RECORD", record);
  environment.Set("TDSTANDIN_QUIET", "1");
  // The process information goes out of scope on each turn, so the test keeps nothing to end the
  // two managers by; EndStrayManagers has to find them itself.
  for (int i = 0; i < 2; ++i) {
    win32::UniqueProcessInformation process;
    ASSERT_TRUE(test_support::StartChild(test_support::StandinPath(), " -r",
                                         test_support::ChildStart(), &process))
        << "error " << GetLastError();
  }
  // Both managers write to the same record. Each contributes a cmdline and a ready line, so four
  // lines mean that both have come up.
  DWORD start = GetTickCount();
  while (test_support::ReadLines(record).size() < 4 && GetTickCount() - start < 60000) Sleep(10);
  // Makes sure there is a window to lose; otherwise the check after EndStrayManagers would pass
  // without proving anything.
  ASSERT_NE(FindWindowA(known::kManagerClass, nullptr), nullptr);
  test_support::EndStrayManagers();
  EXPECT_EQ(FindWindowA(known::kManagerClass, nullptr), nullptr);
  DeleteFileA(record.c_str());
}

TEST_F(StandinManager, CommandLineWinsOverTheEnvironment) {
  test_support::ScopedEnvironment environment;
  // This setting is given in both places and the option's 0x1234 must win over 0. The refresh
  // reply is given in the environment alone, and its 9 must still apply although the command line
  // has an option.
  environment.Set("TDSTANDIN_CHECK_REPLY", "0");
  environment.Set("TDSTANDIN_REFRESH_REPLY", "9");
  Standin standin({"--check-reply=0x1234"});
  ASSERT_TRUE(standin.Running());
  EXPECT_EQ(SendMessageA(standin.Window(), kRequestMessage, 0, 0), 0x1234);
  EXPECT_EQ(SendMessageA(standin.Window(), kRequestMessage, 8, 0), 9);
}

TEST_F(StandinManager, QuitBehaviours) {
  struct Row {
    std::vector<std::string> options;
    LRESULT reply;
    bool windowGoneOnReply;  // destroyed before the send returns (a delay of seconds keeps it
                             // there while a busy host comes round to look)
    bool exits;
    // The least time in milliseconds from sending the request to the exit; 0 sets no bound.
    DWORD quitDelay;
  };
  const Row rows[] = {
      {{}, kAcknowledged, true, true, 0},
      {{"--quit=agree", "--quit-delay=3000"}, kAcknowledged, false, true, 3000},
      {{"--quit=refuse"}, 0, false, false, 0},
      {{"--quit=linger"}, kAcknowledged, false, false, 0},
  };
  for (const Row& row : rows) {
    // Names the row by its last option, so the agreeing row with a delay shows up as
    // --quit-delay=3000.
    SCOPED_TRACE(row.options.empty() ? std::string("default") : row.options.back());
    Standin standin(row.options);
    HWND window = standin.Window();
    ASSERT_NE(window, nullptr);
    DWORD sent = GetTickCount();
    EXPECT_EQ(SendMessageA(window, kRequestMessage, kQuit, 0), row.reply);
    EXPECT_EQ(IsWindow(window) == FALSE, row.windowGoneOnReply);
    // Where an exit is expected the wait ends as soon as it happens, so its limit can be generous.
    // Where none is expected, a passing row waits out the whole 600 ms.
    EXPECT_EQ(standin.WaitForExit(row.exits ? 60000 : 600), row.exits);
    if (row.exits) {
      EXPECT_GE(GetTickCount() - sent, row.quitDelay);
    }
    // Looks again after the wait. The delayed row's window, still there at the reply, must be gone
    // by now, while the refusing and lingering rows must keep theirs.
    EXPECT_EQ(IsWindow(window) == FALSE, row.exits);
    Lines expected = {RequestLine(known::kQuit)};
    EXPECT_EQ(standin.Messages(), expected);
    if (row.exits) {
      EXPECT_EQ(standin.Record().back(), "exit");
    }
  }
}

TEST_F(StandinManager, MenuCommandsToggleTheStoredTransportBeforeReturning) {
  struct Row {
    WPARAM command;
    const char* valueName;
    DWORD storedType;  // REG_NONE: nothing stored
    // The raw bytes of the value. For text they include the terminator, which is why the rows
    // build it with a length of 2.
    std::string stored;
    DWORD expected;
  };
  const DWORD five = 5;
  // The length is passed because the number contains zero bytes: 5 is stored as 05 00 00 00, and a
  // plain C string would stop after the first byte. Any number other than 0 counts as on, so the
  // row with 5 expects 0.
  const std::string fiveBytes(reinterpret_cast<const char*>(&five), sizeof five);
  const DWORD one = 1;
  const std::string oneBytes(reinterpret_cast<const char*>(&one), sizeof one);
  // Rows stay one per line, as wide as they need.
  // clang-format off
  const Row rows[] = {
      {known::kMenuLocal, known::kLocalValue, REG_NONE, "", 0},  // on when nothing is stored
      {known::kMenuModem, known::kModemValue, REG_NONE, "", 1},
      {known::kMenuNetwork, known::kNetworkValue, REG_DWORD, fiveBytes, 0},
      {known::kMenuInfrared, known::kInfraredValue, REG_BINARY, oneBytes, 1},  // four bytes, but no number: taken as off
      // Decimal text is read as its number, as the library reads it, and replaced by a number.
      {known::kMenuLocal, known::kLocalValue, REG_SZ, std::string("0", 2), 1},
      {known::kMenuModem, known::kModemValue, REG_SZ, std::string("2", 2), 0},
  };
  // clang-format on
  Standin standin;
  ASSERT_TRUE(standin.Running());
  Lines expectedMessages;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.valueName);
    // The rows share one manager and one registry key, so their order matters. The last two write
    // over the values that the first two left behind; placed earlier, they would leave a value
    // where the REG_NONE rows need none.
    if (row.storedType != REG_NONE) {
      test_support::SetUserValue(kTransports, row.valueName, row.storedType, row.stored.data(),
                                 static_cast<DWORD>(row.stored.size()));
    }
    // SendMessageA returns once the window procedure has dealt with the command, so reading the
    // value straight afterwards, with no waiting, shows that it was stored before the return.
    SendMessageA(standin.Window(), WM_COMMAND, row.command, 0);
    DWORD type = REG_NONE;
    std::string data;
    ASSERT_TRUE(test_support::GetUserValue(kTransports, row.valueName, &type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(&row.expected), sizeof(DWORD)));
    expectedMessages.push_back(test_support::MessageLine(WM_COMMAND, row.command, 0));
  }
  EXPECT_EQ(standin.Messages(), expectedMessages);
}

TEST_F(StandinManager, IgnoredMenuCommandsLeaveTheSettingsAlone) {
  Standin standin({"--menu=ignore"});
  ASSERT_TRUE(standin.Running());
  for (WPARAM command :
       {known::kMenuLocal, known::kMenuModem, known::kMenuNetwork, known::kMenuInfrared}) {
    SendMessageA(standin.Window(), WM_COMMAND, command, 0);
  }
  // Checks for the key itself and not just its values, so even creating it empty would fail. This
  // relies on the key being absent when the test begins.
  EXPECT_FALSE(test_support::UserKeyExists(kTransports));
  EXPECT_EQ(standin.Messages(),
            (Lines{MenuLine(known::kMenuLocal), MenuLine(known::kMenuModem),
                   MenuLine(known::kMenuNetwork), MenuLine(known::kMenuInfrared)}));
}

TEST_F(StandinManager, UnknownOptionsAreRefusedAndTheManagersSwitchesAccepted) {
  struct Row {
    const char* arguments;
    const char* message;  // the one line on standard error
  };
  const Row rows[] = {
      {"--hnag", "standin_manager: unknown option --hnag (--help lists the options)\n"},
      {"-d --reply-dealy=5",
       "standin_manager: unknown option --reply-dealy=5 (--help lists the "
       "options)\n"},
      {"--Quiet", "standin_manager: unknown option --Quiet (--help lists the options)\n"},
      {"--", "standin_manager: unknown option -- (--help lists the options)\n"},
      {"--reply-delay=soon", "standin_manager: bad value for --reply-delay: 'soon'\n"},
      {"--hang=2", "standin_manager: bad value for --hang: '2'\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    // Starts at 0 so that a run which never delivers an exit code fails the check for 2.
    DWORD exitCode = 0;
    std::string errorText;
    EXPECT_TRUE(RunToExit(row.arguments, &exitCode, &errorText));
    EXPECT_EQ(exitCode, 2u);
    // Output and error share one file, so the comparison also shows that nothing else was printed
    // on either.
    EXPECT_EQ(errorText, row.message);
    EXPECT_EQ(FindWindowA(known::kManagerClass, nullptr), nullptr);
  }
  // The manager's own switches have one dash; they are no options of the stand-in.
  Standin standin({"-d", "-r", "-hang", "-l1"});
  ASSERT_TRUE(standin.Running());
  // A hung manager would never answer this send, so the reply shows that -hang with one dash was
  // not taken for --hang.
  EXPECT_EQ(SendMessageA(standin.Window(), kRequestMessage, 0, 0), kAcknowledged);
}

// Scripts such as the demo take the manager's names and numbers from --names; they are the
// ones the tests know, each request and menu command spelt as its record line.
TEST_F(StandinManager, NamesListsTheManagersNamesAndRecordLines) {
  std::string userSettings = known::kUserRoot;
  // The listing gives the root without its last character, so that is cut off before the
  // comparison.
  userSettings.erase(userSettings.size() - 1);
  const std::string expected = "user_settings=" + userSettings + "\n" +
                               "core_section=" + known::kCoreSection + "\n" +
                               "path_value=" + known::kPathValue + "\n" +
                               "window_class=" + known::kManagerClass + "\n" +
                               "check_api_status=" + RequestLine(known::kCheckApiStatus) + "\n" +
                               "quit=" + RequestLine(known::kQuit) + "\n" +
                               "get_sync_status=" + RequestLine(known::kGetSyncStatus) + "\n" +
                               "reset_comm=" + RequestLine(known::kResetComm) + "\n" +
                               "display_custom_dlg=" + RequestLine(known::kDisplayCustomDlg) +
                               "\n" + "display_setup_dlg=" + RequestLine(known::kDisplaySetupDlg) +
                               "\n" + "display_log=" + RequestLine(known::kDisplayLog) + "\n" +
                               "display_file_link=" + RequestLine(known::kDisplayFileLink) + "\n" +
                               "refresh_conduit_info=" + RequestLine(known::kRefreshConduitInfo) +
                               "\n" + "menu_local=" + MenuLine(known::kMenuLocal) + "\n" +
                               "menu_modem=" + MenuLine(known::kMenuModem) + "\n" +
                               "menu_network=" + MenuLine(known::kMenuNetwork) + "\n" +
                               "menu_infrared=" + MenuLine(known::kMenuInfrared) + "\n";
  DWORD exitCode = 1;
  std::string output;
  ASSERT_TRUE(RunToExit("--names", &exitCode, &output));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(output, expected);
  EXPECT_EQ(FindWindowA(known::kManagerClass, nullptr), nullptr);
}

TEST_F(StandinManager, HungManagerHasItsWindowButTakesNoMessage) {
  Standin standin({"--hang"});
  ASSERT_TRUE(standin.Running());
  ASSERT_NE(standin.Window(), nullptr);
  DWORD_PTR reply = 0;
  // The send needs a time limit, as a plain SendMessageA to a hung window would not return. A
  // result of 0 means timeout or failure, so the test checks afterwards that the process is still
  // running.
  EXPECT_EQ(SendMessageTimeoutA(standin.Window(), kRequestMessage, 0, 0, SMTO_NORMAL, 500, &reply),
            0);
  EXPECT_EQ(SendMessageTimeoutA(standin.Window(), WM_COMMAND, known::kMenuLocal, 0, SMTO_NORMAL,
                                500, &reply),
            0);
  EXPECT_TRUE(standin.Running());
  EXPECT_EQ(standin.Messages(), Lines{});
}

TEST_F(StandinManager, ReplyDelayHoldsEachRequestBackButNotItsAnswer) {
  Standin standin({"--reply-delay=300", "--sync-reply=3"});
  ASSERT_TRUE(standin.Running());
  for (WPARAM request : {WPARAM{0}, WPARAM{2}}) {
    SCOPED_TRACE(request);
    // The bound below lies 50 ms under the delay, leaving room for the coarse steps in which
    // GetTickCount advances.
    DWORD sent = GetTickCount();
    LRESULT reply = SendMessageA(standin.Window(), kRequestMessage, request, 0);
    // A lower bound only: the reply can come late on a busy machine, never early.
    EXPECT_GE(GetTickCount() - sent, 250u);
    EXPECT_EQ(reply, request == 0 ? kAcknowledged : 3);
  }
}

// Passed between the test and its sending thread without a lock. The test fills in window before
// the thread starts and reads reply and tookMs after waiting for it to end.
struct HeldSend {
  HWND window;
  LRESULT reply = 0;
  DWORD tookMs = 0;
};

DWORD WINAPI SendCheckRequest(void* context) {
  auto* held = static_cast<HeldSend*>(context);
  DWORD sent = GetTickCount();
  held->reply = SendMessageA(held->window, kRequestMessage, 0, 0);
  held->tookMs = GetTickCount() - sent;
  return 0;
}

// While it holds a request, its thread goes on taking messages: another sender is answered
// at once, and the held request is answered after its time, never before.
TEST_F(StandinManager, BusyReplyHoldsEachRequestWhileTakingOtherMessages) {
  Standin standin({"--busy-reply=3000"});
  ASSERT_TRUE(standin.Running());
  HeldSend held;
  held.window = standin.Window();
  // The send blocks for as long as the request is held, so it needs a thread of its own. That
  // thread writes into held on this test's stack.
  HANDLE thread = CreateThread(nullptr, 0, SendCheckRequest, &held, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Until the request has reached the window procedure.
  for (DWORD start = GetTickCount();
       standin.Messages().empty() && GetTickCount() - start < 60000;) {
    Sleep(20);
  }
  EXPECT_EQ(standin.Messages(), Lines{RequestLine(known::kCheckApiStatus)});
  DWORD_PTR nothing = 1;
  EXPECT_NE(SendMessageTimeoutA(standin.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000, &nothing),
            0)
      << "the stand-in took no message while it held a request";
  EXPECT_EQ(WaitForSingleObject(thread, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
  EXPECT_EQ(held.reply, kAcknowledged);
  // A lower bound only: the answer can come late on a busy machine, never early.
  EXPECT_GE(held.tookMs, 2900u);
}

TEST_F(StandinManager, BroadcastBeforeWindowReachesOtherWindowsFirst) {
  Standin standin({"--broadcast-before-window"});
  ASSERT_TRUE(standin.Running());
  const Lines record = standin.Record();
  // Stops the test here if the count is wrong, since the indexes below would run past the end of a
  // shorter record. The first line, the command line, is not compared.
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[1], "broadcast");
  EXPECT_EQ(record[2], "ready");
}

TEST_F(StandinManager, BroadcastBeforeCloseFollowsTheQuitsReply) {
  Standin standin({"--broadcast-before-close"});
  ASSERT_TRUE(standin.Running());
  EXPECT_EQ(SendMessageA(standin.Window(), kRequestMessage, kQuit, 0), kAcknowledged);
  // The record is read after the process has gone, so that its closing lines are already written.
  // The five are the command line, ready, the quit request, broadcast and exit.
  EXPECT_TRUE(standin.WaitForExit(60000));
  const Lines record = standin.Record();
  ASSERT_EQ(record.size(), 5u);
  EXPECT_EQ(record[2], RequestLine(known::kQuit));
  EXPECT_EQ(record[3], "broadcast");
  EXPECT_EQ(record[4], "exit");
}

}  // namespace

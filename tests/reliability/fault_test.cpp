// Faults around the exports: a manager that dies in the middle of a wait, a window that goes
// between the lookup and the send, a manager that never answers, and refused registry calls and
// allocations. Each ends in the result the interface promises, and nothing is left open or
// allocated.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_processes.h"
#include "known_names.h"
#include "frame/frame.h"
#include "manager_link/manager_window.h"
#include "memory_double.h"
#include "module_path.h"
#include "registry_double.h"
#include "registry_fixture.h"
#include "standin.h"
#include "tdapi.h"
#include "text/text_buffer.h"
#include "wait_double.h"

namespace {

using test_support::MemoryCall;
using test_support::MemoryDouble;
using test_support::RegistryCall;
using test_support::RegistryDouble;
using test_support::WaitCall;

constexpr const char* kTransportSection = known::kManagerSection;
using known::kUsbSection;
constexpr const char* kTransportsKey = known::kTransportsSection;
using known::kCoreSection;
using known::kPathValue;
constexpr DWORD kEndTimeoutMs = 10000;

// Ends a process by id and waits, bounded, until it is gone.
void EndProcess(DWORD pid) { test_support::EndProcessById(pid, kEndTimeoutMs); }

// Stand-ins that this process started, also those that the library launched.
std::vector<DWORD> ChildStandins() {
  return test_support::ChildProcessIds(test_support::kStandinExe);
}

void StoreUserNumber(const char* section, const char* name, DWORD value) {
  test_support::SetUserValue(section, name, REG_DWORD, &value, sizeof value);
}

bool UserNumber(const char* section, const char* name, DWORD* value) {
  DWORD type = 0;
  std::string data;
  if (!test_support::GetUserValue(section, name, &type, &data) || type != REG_DWORD ||
      data.size() != sizeof(DWORD))
    return false;
  memcpy(value, data.data(), sizeof(DWORD));
  return true;
}

// ---------------------------------------------------------------------------------------------
// The window goes between the lookup and the send. The library's code is linked into this
// program, so its lookups go through this program's import of FindWindowA: the hook answers
// the first lookup that finds a manager with its window, after ending the manager's process,
// so that the send goes to a window that no longer exists.

using FindWindowFn = HWND(WINAPI*)(LPCSTR, LPCSTR);
FindWindowFn g_realFindWindow = nullptr;
bool g_endOnLookup = false;

HWND WINAPI FindThenEnd(LPCSTR windowClass, LPCSTR title) {
  HWND window = g_realFindWindow(windowClass, title);
  if (window != nullptr && g_endOnLookup) {
    g_endOnLookup = false;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    EndProcess(pid);
    for (DWORD start = GetTickCount(); IsWindow(window) && GetTickCount() - start < kEndTimeoutMs;)
      Sleep(10);
  }
  return window;
}

class FindWindowHook {
 public:
  FindWindowHook() {
    g_realFindWindow = reinterpret_cast<FindWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "FindWindowA")));
    slot_ = ImportSlot(reinterpret_cast<void*>(g_realFindWindow));
    if (slot_ != nullptr) Write(reinterpret_cast<void*>(&FindThenEnd));
  }
  ~FindWindowHook() {
    if (slot_ != nullptr) Write(reinterpret_cast<void*>(g_realFindWindow));
    g_endOnLookup = false;
  }
  FindWindowHook(const FindWindowHook&) = delete;
  FindWindowHook& operator=(const FindWindowHook&) = delete;
  bool Installed() const { return slot_ != nullptr; }

 private:
  static void** ImportSlot(void* target) {
    auto base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         import->Name != 0; ++import) {
      for (auto thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
           thunk->u1.Function != 0; ++thunk) {
        if (reinterpret_cast<void*>(thunk->u1.Function) == target)
          return reinterpret_cast<void**>(&thunk->u1.Function);
      }
    }
    return nullptr;
  }
  void Write(void* value) {
    DWORD old;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, old, &old);
  }
  void** slot_ = nullptr;
};

struct GoneRow {
  const char* call;
  TDRESULT (*run)(DWORD* stored);
  TDRESULT expected;
  DWORD expectedStored;  // kNotStored when the call stores nothing
};

constexpr DWORD kNotStored = 0xBDBDBDBD;

// A send to a window that has gone is no reply: each request export reports the manager as not
// running and stores nothing; a stop finds nothing left to wait for; a switch finds no manager
// to do it and writes the setting itself.
// Rows stay one per line, as wide as they need.
// clang-format off
const GoneRow kGoneRows[] = {
    {"TdCheckApiStatus", [](DWORD*) { return TdCheckApiStatus(); }, TDERR_NOT_RUNNING, kNotStored},
    {"TdGetSyncStatus", [](DWORD* s) { return TdGetSyncStatus(s); }, TDERR_NOT_RUNNING, kNotStored},
    {"TdRefreshConduitInfo", [](DWORD*) { return TdRefreshConduitInfo(); }, TDERR_NOT_RUNNING, kNotStored},
    {"TdResetComm", [](DWORD*) { return TdResetComm(); }, TDERR_NOT_RUNNING, kNotStored},
    {"TdDisplayLog", [](DWORD*) { return TdDisplayLog(9); }, TDERR_NOT_RUNNING, kNotStored},
    {"TdSetAppStatus(stop)", [](DWORD*) { return TdSetAppStatus(TD_APP_STOP, 0); }, TD_OK, kNotStored},
    {"TdSetCommStatus(modem, on)", [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 1); }, TD_OK, kNotStored},
    // USB writes whether or not a manager runs; the reset then finds no window.
    {"TdSetCommStatus(USB, on)", [](DWORD*) { return TdSetCommStatus(TD_COMM_USB, 1); }, TD_OK,
     kNotStored},
};
// clang-format on

class Faults : public test_support::ManagerFixture {};

TEST_F(Faults, WindowGoneBetweenLookupAndSend) {
  FindWindowHook hook;
  ASSERT_TRUE(hook.Installed()) << "this program does not import FindWindowA";
  for (const GoneRow& row : kGoneRows) {
    SCOPED_TRACE(row.call);
    test_support::Standin standin;
    ASSERT_TRUE(standin.Running());
    g_endOnLookup = true;
    DWORD stored = kNotStored;
    EXPECT_EQ(row.run(&stored), row.expected);
    EXPECT_EQ(stored, row.expectedStored);
    EXPECT_FALSE(g_endOnLookup) << "the export never looked the window up";
    EXPECT_FALSE(standin.Running());
    EXPECT_TRUE(standin.Messages().empty()) << "a request reached the manager";
  }
  DWORD value = 0;
  ASSERT_TRUE(UserNumber(kTransportSection, known::kModemValue, &value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(UserNumber(kUsbSection, known::kUsbValue, &value));
  EXPECT_EQ(value, 1u);
}

// ---------------------------------------------------------------------------------------------
// The manager dies in the middle of a wait. The waits' pauses are counted by the wait double,
// which ends the manager at the third and sleeps each only briefly, its clock running on by the
// whole pause, so that a wait that gives up does so in about a second instead of two minutes.

void EndChildStandins() {
  for (DWORD pid : ChildStandins()) EndProcess(pid);
}

// The wait double of these cases: real looks, counted time.
class CountedWaits : public test_support::WaitDouble {
 public:
  CountedWaits() : WaitDouble(test_support::RealLooks()) {
    AtEachPause([](int pause) {
      if (pause == 3) EndChildStandins();
      Sleep(1);
    });
  }
};

TEST_F(Faults, ManagerKilledDuringTheStopWaitEndsTheWaitWithSuccess) {
  // The manager acknowledges the quit and keeps its window; then it dies.
  test_support::Standin standin({"--quit=linger"});
  ASSERT_TRUE(standin.Running());
  {
    CountedWaits waits;
    EXPECT_EQ(TdSetAppStatus(TD_APP_STOP, 0), TD_OK);
    EXPECT_GE(waits.CallsOf(WaitCall::kPause), 3);
    EXPECT_LT(waits.CallsOf(WaitCall::kPause), 61) << "the wait ran to its limit";
  }
  EXPECT_FALSE(standin.Running());
}

TEST_F(Faults, ManagerKilledDuringTheStartWaitEndsInLaunchFailedAtOnce) {
  // The launched manager would show its window only after a minute; it dies before that, with
  // an exit code other than 0, so its window can never come and the start ends without
  // waiting out its two minutes.
  const std::string path = test_support::StandinPath();
  test_support::SetUserValue(kCoreSection, kPathValue, REG_SZ, path.c_str(),
                             static_cast<DWORD>(path.size() + 1));
  test_support::ScopedEnvironment environment;
  environment.Set("TDSTANDIN_WINDOW_DELAY", "60000");
  environment.Set("TDSTANDIN_QUIET", "1");
  {
    CountedWaits waits;
    EXPECT_EQ(TdSetAppStatus(TD_APP_START, 0), TDERR_LAUNCH_FAILED);
    EXPECT_GE(waits.CallsOf(WaitCall::kPause), 3);
    EXPECT_LT(waits.CallsOf(WaitCall::kPause), 1201) << "the wait ran to its limit";
    EXPECT_EQ(waits.CallsOf(WaitCall::kExitCode), 1);
  }
  EXPECT_TRUE(ChildStandins().empty());
  EndChildStandins();
}

// ---------------------------------------------------------------------------------------------
// A manager that never answers. Every exchange with the manager is a synchronous send, which a
// manager that takes no messages holds until the hang limit (30 s; what the exports return then
// is in hang_limit_test.cpp). Before the limit the caller's thread is still waiting, and ending
// the manager releases it at once: its window has gone, and no manager runs.

struct SendWork {
  TDRESULT result = 0xFFFFFFFF;
};

DWORD WINAPI CheckInThread(void* context) {
  static_cast<SendWork*>(context)->result = TdCheckApiStatus();
  return 0;
}

TEST_F(Faults, ManagerThatNeverAnswersHoldsTheSendUntilItIsEndedBeforeTheLimit) {
  test_support::Standin hung({"--hang"});
  ASSERT_TRUE(hung.Running());
  ASSERT_EQ(manager_link::FindManagerWindow(), hung.Window());

  SendWork work;
  HANDLE thread = CreateThread(nullptr, 0, CheckInThread, &work, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 2000), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the send returned from a manager that never answers";

  DWORD ended = GetTickCount();
  hung.End();
  EXPECT_EQ(WaitForSingleObject(thread, 60000), static_cast<DWORD>(WAIT_OBJECT_0))
      << "the send stayed blocked after the manager had gone";
  EXPECT_LT(GetTickCount() - ended, TD_HANG_LIMIT_MS / 3) << "the send waited on for the limit";
  // It never answered, and it is gone.
  EXPECT_EQ(work.result, TDERR_NOT_RUNNING);
  EXPECT_EQ(hung.Messages(), std::vector<std::string>{}) << "the hung manager took a message";
  CloseHandle(thread);
}

// ---------------------------------------------------------------------------------------------
// Refused registry calls, through the settings' call table. Every key that a primitive opens or
// creates is closed again, whichever call was refused.

enum Refuse { kNone = 0, kOpen = 1, kCreate = 2, kQuery = 4, kSet = 8, kRemove = 16 };

void RefuseRegistry(RegistryDouble& registry, int refuse) {
  const struct {
    int bit;
    RegistryCall call;
  } kBits[] = {{kOpen, RegistryCall::kOpen},
               {kCreate, RegistryCall::kCreate},
               {kQuery, RegistryCall::kQuery},
               {kSet, RegistryCall::kSet},
               {kRemove, RegistryCall::kRemove}};
  for (const auto& bit : kBits) {
    if ((refuse & bit.bit) != 0) registry.Refuse(bit.call, ERROR_ACCESS_DENIED);
  }
}

struct RegistryRow {
  const char* call;
  int refuse;
  bool storeModemOff;  // "Modem" stored as 0 beforehand, so that its key exists
  TDRESULT (*run)(DWORD* stored);
  TDRESULT expected;
  DWORD expectedStored;
  bool modemKeyAfter;  // "Tandrel Manager" exists afterwards
  bool usbKeyAfter;    // the USB section exists afterwards
};

// Rows stay one per line, as wide as they need.
// clang-format off
const RegistryRow kRegistryRows[] = {
    // A refused write of a key that the call created leaves no key behind.
    {"modem on, write refused", kSet, false, [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 1); },
     TDERR_SETTING_WRITE, kNotStored, false, false},
    {"modem on, create refused", kCreate, false, [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 1); },
     TDERR_SETTING_WRITE, kNotStored, false, false},
    // When the key cannot be removed again either, it stays, closed.
    {"modem on, write and removal refused", kSet | kRemove, false,
     [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 1); }, TDERR_SETTING_WRITE, kNotStored, true, false},
    // A key that existed before stays.
    {"modem on over a stored 0, write refused", kSet, true,
     [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 1); }, TDERR_SETTING_WRITE, kNotStored, true, false},
    {"USB on, write refused", kSet, false, [](DWORD*) { return TdSetCommStatus(TD_COMM_USB, 1); },
     TDERR_SETTING_WRITE, kNotStored, false, false},
    // Reads that fail report the default.
    {"read local, open refused", kOpen, true, [](DWORD* s) { return TdGetCommStatus(TD_COMM_LOCAL, s); },
     TD_OK, 1, true, false},
    {"read modem, query refused", kQuery, true, [](DWORD* s) { return TdGetCommStatus(TD_COMM_MODEM, s); },
     TD_OK, 0, true, false},
    // A refused read is no setting, although the default (off) is what was asked for: the
    // switch goes on, and its write is refused too.
    {"USB off, everything refused", kOpen | kCreate | kQuery | kSet, false,
     [](DWORD*) { return TdSetCommStatus(TD_COMM_USB, 0); }, TDERR_SETTING_WRITE, kNotStored, false, false},
    {"modem off, everything refused", kOpen | kCreate | kQuery | kSet, false,
     [](DWORD*) { return TdSetCommStatus(TD_COMM_MODEM, 0); }, TDERR_SETTING_WRITE, kNotStored, false, false},
    // The manager's path cannot be read from either root.
    {"start, open refused", kOpen, false, [](DWORD*) { return TdSetAppStatus(TD_APP_START, 0); },
     TDERR_PATH_READ, kNotStored, false, false},
    {"start, query refused", kQuery, false, [](DWORD*) { return TdSetAppStatus(TD_APP_START, 0); },
     TDERR_PATH_READ, kNotStored, false, false},
};
// clang-format on

class RegistryFaults : public test_support::ManagerFixture {};

TEST_F(RegistryFaults, RefusedCallsEndInTheirResultCodeAndCloseEveryKey) {
  for (const RegistryRow& row : kRegistryRows) {
    SCOPED_TRACE(row.call);
    test_support::DeleteManagerSettings();
    // A path that names a stand-in, so that a start that did read it would launch something.
    const std::string path = test_support::StandinPath();
    test_support::SetMachineValue(kCoreSection, kPathValue, REG_SZ, path.c_str(),
                                  static_cast<DWORD>(path.size() + 1));
    if (row.storeModemOff) StoreUserNumber(kTransportSection, known::kModemValue, 0);
    RegistryDouble registry;
    RefuseRegistry(registry, row.refuse);
    DWORD stored = kNotStored;
    EXPECT_EQ(row.run(&stored), row.expected);
    registry.AllowAll();
    EXPECT_EQ(stored, row.expectedStored);
    EXPECT_EQ(registry.OpenKeys(), 0) << "a key was left open";
    EXPECT_EQ(test_support::UserKeyExists(kTransportSection), row.modemKeyAfter);
    EXPECT_EQ(test_support::UserKeyExists(kUsbSection), row.usbKeyAfter);
    EXPECT_EQ(manager_link::FindManagerWindow(), nullptr);
    EXPECT_TRUE(ChildStandins().empty()) << "a manager was launched";
    EndChildStandins();
  }
}

// ---------------------------------------------------------------------------------------------
// Refused allocations and locks of the text buffers that the exports use on the caller's stack.

class MemoryFaults : public test_support::ManagerFixture {};

void Refuse(MemoryDouble& memory, MemoryCall call) { memory.Refuse(call, ERROR_NOT_ENOUGH_MEMORY); }

struct MemoryRow {
  const char* call;
  bool refuseMemory, refuseLock;
  TDRESULT (*run)(DWORD* stored);
  TDRESULT expected;
  DWORD expectedStored;
};

// Rows stay one per line, as wide as they need.
// clang-format off
const MemoryRow kMemoryRows[] = {
    // The USB section name cannot be assembled: the read reports the default and the write
    // cannot name its key.
    {"USB read, no memory", true, false, [](DWORD* s) { return TdGetCommStatus(TD_COMM_USB, s); }, TD_OK, 0},
    {"USB on, no memory", true, false, [](DWORD*) { return TdSetCommStatus(TD_COMM_USB, 1); },
     TDERR_SETTING_WRITE, kNotStored},
    {"USB on, no lock", false, true, [](DWORD*) { return TdSetCommStatus(TD_COMM_USB, 1); },
     TDERR_SETTING_WRITE, kNotStored},
    // No room for the path: nothing is read and nothing launched.
    {"start, no memory", true, false, [](DWORD*) { return TdSetAppStatus(TD_APP_START, 0); },
     TDERR_PATH_READ, kNotStored},
    {"start, no lock", false, true, [](DWORD*) { return TdSetAppStatus(TD_APP_START, 0); },
     TDERR_PATH_READ, kNotStored},
};
// clang-format on

TEST_F(MemoryFaults, RefusedAllocationsEndInTheirResultCodeAndLeaveNoBlock) {
  for (const MemoryRow& row : kMemoryRows) {
    SCOPED_TRACE(row.call);
    const std::string path = test_support::StandinPath();
    test_support::SetUserValue(kCoreSection, kPathValue, REG_SZ, path.c_str(),
                               static_cast<DWORD>(path.size() + 1));
    MemoryDouble memory;
    if (row.refuseMemory) {
      Refuse(memory, MemoryCall::kAllocate);
      Refuse(memory, MemoryCall::kReallocate);
    }
    if (row.refuseLock) Refuse(memory, MemoryCall::kLock);
    DWORD stored = kNotStored;
    EXPECT_EQ(row.run(&stored), row.expected);
    memory.AllowAll();
    EXPECT_EQ(stored, row.expectedStored);
    EXPECT_EQ(memory.LiveBlocks(), 0) << "a block was left behind";
    EXPECT_FALSE(test_support::UserKeyExists(kUsbSection));
    EXPECT_FALSE(test_support::UserKeyExists(kTransportsKey));
    EXPECT_TRUE(ChildStandins().empty()) << "a manager was launched";
    EndChildStandins();
  }
}

// A shrink whose lock is refused leaves the block without an address; the cut that Fit makes
// must still leave the text terminated inside the smaller block once it is locked again.
TEST_F(MemoryFaults, FitWhoseShrinkLosesTheLockKeepsTheTextInsideTheBlock) {
  MemoryDouble memory;
  {
    TextBuffer buffer;
    ASSERT_EQ(buffer.SetText(std::string(69, 'x').c_str()), kTextOk);
    ASSERT_EQ(buffer.Capacity(), 256);
    Refuse(memory, MemoryCall::kLock);
    buffer.Fit(0);
    memory.Allow(MemoryCall::kLock);
    buffer.Reserve(1);  // locks the block again
    ASSERT_NE(buffer.Capacity(), 0);
    EXPECT_LT(buffer.Length(), buffer.Capacity()) << "the text runs past its block";
  }
  EXPECT_EQ(memory.LiveBlocks(), 0);
}

}  // namespace

// TDAPI.dll under load, as a host process uses it: many threads calling the exports at once,
// with and without a manager, and the DLL loaded and unloaded over and over in one process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "known_names.h"
#include "module_path.h"
#include "registry_fixture.h"
#include "seeded_random.h"
#include "standin.h"
#include "tdapi.h"

namespace {

using reliability::SeededRandom;

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 2500;
// A thread that has not finished its calls by then hangs: the calls without a manager take
// microseconds, those with one a cross-process send each.
constexpr DWORD kThreadsTimeoutMs = 120000;
constexpr DWORD kDisplayLogBase = 0xA5000000;  // + thread number: who sent a request 6
constexpr DWORD kFileLinkBase = 0x5A000000;    // + thread number: who sent a request 7
constexpr LRESULT kSyncReply = 7;
constexpr LRESULT kRefreshReply = 5;

// The twelve exports, resolved by name from the loaded DLL.
struct Exports {
  TDRESULT(WINAPI* getApiVersion)(DWORD*);
  TDRESULT(WINAPI* getSyncStatus)(DWORD*);
  TDRESULT(WINAPI* checkApiStatus)();
  TDRESULT(WINAPI* displayCustomDlg)();
  TDRESULT(WINAPI* displaySetupDlg)();
  TDRESULT(WINAPI* displayLog)(DWORD);
  TDRESULT(WINAPI* resetComm)();
  TDRESULT(WINAPI* setCommStatus)(DWORD, DWORD);
  TDRESULT(WINAPI* getCommStatus)(DWORD, DWORD*);
  TDRESULT(WINAPI* refreshConduitInfo)();
  TDRESULT(WINAPI* setAppStatus)(DWORD, DWORD);
  TDRESULT(WINAPI* displayFileLink)(DWORD);
};

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn* fn) {
  *fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *fn != nullptr;
}

bool ResolveAll(HMODULE module, Exports* e) {
  return Resolve(module, "TdGetApiVersion", &e->getApiVersion) &&
         Resolve(module, "TdGetSyncStatus", &e->getSyncStatus) &&
         Resolve(module, "TdCheckApiStatus", &e->checkApiStatus) &&
         Resolve(module, "TdDisplayCustomDlg", &e->displayCustomDlg) &&
         Resolve(module, "TdDisplaySetupDlg", &e->displaySetupDlg) &&
         Resolve(module, "TdDisplayLog", &e->displayLog) &&
         Resolve(module, "TdResetComm", &e->resetComm) &&
         Resolve(module, "TdSetCommStatus", &e->setCommStatus) &&
         Resolve(module, "TdGetCommStatus", &e->getCommStatus) &&
         Resolve(module, "TdRefreshConduitInfo", &e->refreshConduitInfo) &&
         Resolve(module, "TdSetAppStatus", &e->setAppStatus) &&
         Resolve(module, "TdDisplayFileLink", &e->displayFileLink);
}

// What one call gave: the result and the number it stored, if any (a sentinel otherwise).
struct Outcome {
  TDRESULT result;
  DWORD stored;
  bool operator==(const Outcome& o) const { return result == o.result && stored == o.stored; }
};

constexpr DWORD kUntouched = 0xBDBDBDBD;

// One kind of call of the mix. None changes what another call sees: the switches ask for the
// status already stored (nothing stored: local on, the others off), so that every thread must
// get what a single thread gets. request is the request message it sends to a running manager
// (-1: none).
struct CallKind {
  const char* name;
  int request;
  bool withManagerOnly;  // calls that would start or stop a manager run in one setting only
  bool withoutManagerOnly;
  Outcome (*call)(const Exports& e, DWORD thread);
};

Outcome Store(TDRESULT result, DWORD stored) { return {result, stored}; }

template <int Type>
Outcome GetComm(const Exports& e, DWORD) {
  DWORD status = kUntouched;
  TDRESULT r = e.getCommStatus(Type, &status);
  return Store(r, status);
}

// Rows stay one per line, as wide as they need.
// clang-format off
const CallKind kCalls[] = {
    {"TdGetApiVersion", -1, false, false,
     [](const Exports& e, DWORD) { DWORD v = kUntouched; TDRESULT r = e.getApiVersion(&v); return Store(r, v); }},
    {"TdGetApiVersion(null)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.getApiVersion(nullptr), kUntouched); }},
    {"TdCheckApiStatus", known::kCheckApiStatus, false, false,
     [](const Exports& e, DWORD) { return Store(e.checkApiStatus(), kUntouched); }},
    {"TdGetSyncStatus", known::kGetSyncStatus, false, false,
     [](const Exports& e, DWORD) { DWORD s = kUntouched; TDRESULT r = e.getSyncStatus(&s); return Store(r, s); }},
    {"TdGetSyncStatus(null)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.getSyncStatus(nullptr), kUntouched); }},
    {"TdResetComm", known::kResetComm, false, false,
     [](const Exports& e, DWORD) { return Store(e.resetComm(), kUntouched); }},
    {"TdDisplayCustomDlg", known::kDisplayCustomDlg, false, false,
     [](const Exports& e, DWORD) { return Store(e.displayCustomDlg(), kUntouched); }},
    {"TdDisplaySetupDlg", known::kDisplaySetupDlg, false, false,
     [](const Exports& e, DWORD) { return Store(e.displaySetupDlg(), kUntouched); }},
    {"TdDisplayLog", known::kDisplayLog, false, false,
     [](const Exports& e, DWORD t) { return Store(e.displayLog(kDisplayLogBase + t), kUntouched); }},
    {"TdDisplayFileLink", known::kDisplayFileLink, false, false,
     [](const Exports& e, DWORD t) { return Store(e.displayFileLink(kFileLinkBase + t), kUntouched); }},
    {"TdRefreshConduitInfo", known::kRefreshConduitInfo, false, false,
     [](const Exports& e, DWORD) { return Store(e.refreshConduitInfo(), kUntouched); }},
    {"TdGetCommStatus(0)", -1, false, false, GetComm<0>},
    {"TdGetCommStatus(1)", -1, false, false, GetComm<1>},
    {"TdGetCommStatus(2)", -1, false, false, GetComm<2>},
    {"TdGetCommStatus(3)", -1, false, false, GetComm<3>},
    {"TdGetCommStatus(4)", -1, false, false, GetComm<4>},
    {"TdGetCommStatus(5)", -1, false, false, GetComm<5>},
    {"TdGetCommStatus(0, null)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.getCommStatus(0, nullptr), kUntouched); }},
    {"TdSetCommStatus(0, 1)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(0, 1), kUntouched); }},
    {"TdSetCommStatus(1, 0)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(1, 0), kUntouched); }},
    {"TdSetCommStatus(2, 0)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(2, 0), kUntouched); }},
    {"TdSetCommStatus(3, 0)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(3, 0), kUntouched); }},
    {"TdSetCommStatus(4, 0)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(4, 0), kUntouched); }},
    {"TdSetCommStatus(0, 2)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(0, 2), kUntouched); }},
    {"TdSetCommStatus(7, 1)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setCommStatus(7, 1), kUntouched); }},
    {"TdSetAppStatus(3)", -1, false, false,
     [](const Exports& e, DWORD) { return Store(e.setAppStatus(3, 0), kUntouched); }},
    // With a manager running a start finds its window and launches nothing.
    {"TdSetAppStatus(start)", -1, true, false,
     [](const Exports& e, DWORD) { return Store(e.setAppStatus(TD_APP_START, 0x00011313), kUntouched); }},
    // With none a stop finds no window at its first look and returns at once.
    {"TdSetAppStatus(stop)", -1, false, true,
     [](const Exports& e, DWORD) { return Store(e.setAppStatus(TD_APP_STOP, 0), kUntouched); }},
};
// clang-format on
constexpr int kKinds = static_cast<int>(sizeof kCalls / sizeof kCalls[0]);

bool Applies(const CallKind& kind, bool manager) {
  return manager ? !kind.withoutManagerOnly : !kind.withManagerOnly;
}

struct Mismatch {
  int kind;
  DWORD thread;
  Outcome got;
};

struct ThreadWork {
  const Exports* exports;
  const Outcome* expected;  // by kind, from one thread alone
  bool manager;
  DWORD thread;
  HANDLE go;
  int counts[kKinds];
  std::vector<Mismatch> mismatches;
};

DWORD WINAPI CallMix(void* context) {
  auto work = static_cast<ThreadWork*>(context);
  SeededRandom random(0x10AD0000u + work->thread);
  WaitForSingleObject(work->go, INFINITE);
  for (int done = 0; done < kCallsPerThread;) {
    int kind = static_cast<int>(random.Below(kKinds));
    if (!Applies(kCalls[kind], work->manager)) continue;
    Outcome got = kCalls[kind].call(*work->exports, work->thread);
    ++work->counts[kind];
    ++done;
    if (!(got == work->expected[kind]) && work->mismatches.size() < 20)
      work->mismatches.push_back({kind, work->thread, got});
  }
  return 0;
}

class ExportLoad : public test_support::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    module_ = LoadLibraryA(test_support::BinPath("TDAPI.dll").c_str());
    ASSERT_NE(module_, nullptr);
    ASSERT_TRUE(ResolveAll(module_, &exports_)) << "TDAPI.dll lacks an export";
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    ManagerFixture::TearDown();
  }

  // Runs the mix on eight threads at once and compares every outcome with the one a single
  // thread got for the same call. Returns the calls made, by kind.
  std::vector<int> RunMix(bool manager) {
    Outcome expected[kKinds];
    std::vector<int> total(kKinds, 0);
    for (int kind = 0; kind < kKinds; ++kind) {
      if (!Applies(kCalls[kind], manager)) continue;
      expected[kind] = kCalls[kind].call(exports_, 0);
      ++total[kind];
    }

    // What one thread gets is itself what the interface promises.
    const TDRESULT request = manager ? TD_OK : TDERR_NOT_RUNNING;
    for (int kind = 0; kind < kKinds; ++kind) {
      if (!Applies(kCalls[kind], manager)) continue;
      const std::string name = kCalls[kind].name;
      SCOPED_TRACE(name);
      if (name == "TdCheckApiStatus" || name == "TdResetComm" || name == "TdDisplayLog") {
        EXPECT_EQ(expected[kind].result, request);
      }
      if (name == "TdGetSyncStatus") {
        EXPECT_TRUE(expected[kind] ==
                    (manager ? Outcome{TD_OK, 1} : Outcome{TDERR_NOT_RUNNING, kUntouched}));
      }
      if (name == "TdRefreshConduitInfo") {
        EXPECT_EQ(expected[kind].result,
                  manager ? static_cast<TDRESULT>(kRefreshReply) : TDERR_NOT_RUNNING);
      }
      if (name == "TdGetCommStatus(0)") {
        EXPECT_TRUE(expected[kind] == (Outcome{TD_OK, 1}));
      }
      if (name == "TdGetCommStatus(4)") {
        EXPECT_TRUE(expected[kind] == (Outcome{TD_OK, 0}));
      }
      if (name == "TdGetCommStatus(5)") {
        EXPECT_TRUE(expected[kind] == (Outcome{TDERR_BAD_TYPE, kUntouched}));
      }
      if (name == "TdSetCommStatus(4, 0)") {
        EXPECT_EQ(expected[kind].result, TD_OK);
      }
      if (name == "TdSetCommStatus(0, 2)") {
        EXPECT_EQ(expected[kind].result, TDERR_BAD_COMM_STATUS);
      }
      if (name == "TdSetAppStatus(3)") {
        EXPECT_EQ(expected[kind].result, TDERR_BAD_APP_STATUS);
      }
      if (name == "TdSetAppStatus(start)" || name == "TdSetAppStatus(stop)") {
        EXPECT_EQ(expected[kind].result, TD_OK);
      }
    }

    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<ThreadWork> work(kThreads);
    std::vector<HANDLE> threads;
    for (int t = 0; t < kThreads; ++t) {
      work[t] = ThreadWork{&exports_, expected, manager, static_cast<DWORD>(t), go, {}, {}};
      HANDLE thread = CreateThread(nullptr, 0, CallMix, &work[t], 0, nullptr);
      EXPECT_NE(thread, nullptr);
      if (thread != nullptr) threads.push_back(thread);
    }
    DWORD start = GetTickCount();
    SetEvent(go);
    DWORD waited = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE,
                                          kThreadsTimeoutMs);
    DWORD elapsed = GetTickCount() - start;
    if (waited == WAIT_TIMEOUT) {
      ADD_FAILURE() << "the threads did not finish within " << kThreadsTimeoutMs << " ms";
      // Ending the manager releases any send that waits on it; what still waits after that
      // cannot be recovered.
      test_support::EndStrayManagers();
      if (WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 10000) ==
          WAIT_TIMEOUT) {
        for (HANDLE thread : threads) TerminateThread(thread, 1);
      }
    }
    for (HANDLE thread : threads) CloseHandle(thread);
    CloseHandle(go);

    int calls = 0;
    for (const ThreadWork& w : work) {
      for (int kind = 0; kind < kKinds; ++kind) {
        total[kind] += w.counts[kind];
        calls += w.counts[kind];
      }
      for (const Mismatch& m : w.mismatches) {
        ADD_FAILURE() << "thread " << m.thread << ", " << kCalls[m.kind].name << ": got 0x"
                      << std::hex << m.got.result << " / 0x" << m.got.stored
                      << ", one thread got 0x" << expected[m.kind].result << " / 0x"
                      << expected[m.kind].stored;
      }
    }
    printf("[ figures  ] %s manager: %d threads made %d calls in %lu ms\n",
           manager ? "with a" : "without a", kThreads, calls, elapsed);
    EXPECT_GE(calls, kThreads * 2000);
    return total;
  }

  HMODULE module_ = nullptr;
  Exports exports_ = {};
};

TEST_F(ExportLoad, EightThreadsWithoutAManagerAllGetWhatOneThreadGets) {
  RunMix(false);
  // Nothing was switched: no setting was written.
  EXPECT_FALSE(test_support::UserKeyExists(known::kManagerSection));
  EXPECT_FALSE(test_support::UserKeyExists(known::kUsbSection));
}

TEST_F(ExportLoad, EightThreadsWithTheStandinAllGetWhatOneThreadGets) {
  char sync[16], refresh[16];
  snprintf(sync, sizeof sync, "%ld", static_cast<long>(kSyncReply));
  snprintf(refresh, sizeof refresh, "%ld", static_cast<long>(kRefreshReply));
  test_support::Standin standin(
      {std::string("--sync-reply=") + sync, std::string("--refresh-reply=") + refresh});
  ASSERT_TRUE(standin.Running());

  std::vector<int> calls = RunMix(true);
  EXPECT_TRUE(standin.Running());

  // The manager received each request exactly as often as it was sent, with the caller's value
  // of the thread that sent it, and no menu command: nothing was switched.
  std::map<std::string, int> received;
  for (const std::string& line : standin.Messages()) ++received[line];
  int requestsSent = 0, requestsReceived = 0;
  for (int kind = 0; kind < kKinds; ++kind)
    if (kCalls[kind].request >= 0) requestsSent += calls[kind];
  for (const auto& entry : received) requestsReceived += entry.second;
  EXPECT_EQ(requestsReceived, requestsSent);
  for (const auto& entry : received) {
    unsigned message = 0, wParam = 0, lParam = 0;
    ASSERT_EQ(sscanf(entry.first.c_str(), "msg 0x%X 0x%X 0x%X", &message, &wParam, &lParam), 3)
        << entry.first;
    EXPECT_EQ(message, known::kRequestMessage) << entry.first;
    if (wParam == known::kDisplayLog) {
      EXPECT_EQ(lParam & 0xFFFFFF00u, kDisplayLogBase) << entry.first;
    } else if (wParam == known::kDisplayFileLink) {
      EXPECT_EQ(lParam & 0xFFFFFF00u, kFileLinkBase) << entry.first;
    } else {
      EXPECT_EQ(lParam, 0u) << entry.first;
    }
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    int request = kCalls[kind].request;
    if (request < 0 || request == known::kDisplayLog || request == known::kDisplayFileLink)
      continue;
    SCOPED_TRACE(kCalls[kind].name);
    EXPECT_EQ(received[test_support::MessageLine(known::kRequestMessage, request, 0)], calls[kind]);
  }
}

// Process figures that a leak shows in. Both are counted directly, since Wine reports neither
// PrivateUsage nor GetProcessHandleCount: private bytes are the committed private pages of the
// address space, handles the values that the handle table accepts.
struct ProcessFigures {
  SIZE_T privateBytes;
  DWORD handles;
};

SIZE_T CommittedPrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const BYTE* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (region.RegionSize == 0) break;
  }
  return total;
}

DWORD OpenHandles() {
  DWORD count = 0;
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

ProcessFigures Measure() { return {CommittedPrivateBytes(), OpenHandles()}; }

TEST(DllLoading, FiveThousandLoadsAndUnloadsLeaveMemoryAndHandlesSteady) {
  constexpr int kRounds = 5000;
  constexpr int kWarmUp = 100;  // the loader's own caches fill during the first rounds
  constexpr SIZE_T kPrivateBytesBound = 4 * 1024 * 1024;
  constexpr DWORD kHandleBound = 32;
  test_support::DeleteManagerSettings();
  const std::string path = test_support::BinPath("TDAPI.dll");

  ProcessFigures before = {}, middle = {};
  for (int round = 0; round < kRounds; ++round) {
    if (round == kWarmUp) before = Measure();
    if (round == kRounds / 2) middle = Measure();
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << "round " << round << ": error " << GetLastError();
    Exports e;
    ASSERT_TRUE(ResolveAll(module, &e)) << "round " << round;
    DWORD version = 0, status = kUntouched;
    // The version needs nothing; the transport read runs on the singleton of this attach.
    ASSERT_EQ(e.getApiVersion(&version), TD_OK);
    ASSERT_EQ(version, TD_API_VERSION);
    ASSERT_EQ(e.getCommStatus(TD_COMM_LOCAL, &status), TD_OK) << "round " << round;
    ASSERT_EQ(status, 1u);
    ASSERT_TRUE(FreeLibrary(module));
    ASSERT_EQ(GetModuleHandleA("TDAPI.dll"), nullptr) << "round " << round << ": still loaded";
  }
  ProcessFigures after = Measure();
  printf(
      "[ figures  ] %d loads and unloads: private bytes %lu -> %lu -> %lu, "
      "handles %lu -> %lu -> %lu\n",
      kRounds, static_cast<unsigned long>(before.privateBytes),
      static_cast<unsigned long>(middle.privateBytes),
      static_cast<unsigned long>(after.privateBytes), before.handles, middle.handles,
      after.handles);
  EXPECT_LT(after.privateBytes, before.privateBytes + kPrivateBytesBound);
  EXPECT_LE(after.handles, before.handles + kHandleBound);
}

}  // namespace

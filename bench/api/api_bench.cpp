// api_bench: what the exports of TDAPI.dll cost on top of the platform calls they make. Each row
// times an export and a baseline that does the same job with the raw platform calls, in
// alternating batches of the same run (so that drift of the machine hits both alike), and
// prints the medians and their ratio. The figures are of one machine and one Wine; the ratios
// are what carries over.
//
// Usage: api_bench [--batches=N]     (run by scripts/bench, from the build's bin/ directory)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/win32_holders.h"
#include "manager_link/window_calls.h"
#include "manager_names.h"
#include "tdapi.h"

namespace {

// The settings as the raw baselines reach them: the per-user root and the values read.
constexpr const char* kUserRoot = manager_names::kUserPrefix;
// The manager_names table is indexed by the TD_COMM_ constants themselves, so a transport's
// section and value name come from the entry at its own number.
constexpr const char* kTransportSection = manager_names::kTransports[TD_COMM_MODEM].section;
constexpr const char* kModemValue = manager_names::kTransports[TD_COMM_MODEM].value;
// Put together from its parts at run time, before main starts, so it is a std::string and callers
// pass c_str().
const std::string kUsbSection = std::string(manager_names::kTransportsSection) +
                                manager_names::kSectionSeparator + manager_names::kTransportPrefix +
                                manager_names::kUsbTransport;
constexpr const char* kUsbValue = manager_names::kTransports[TD_COMM_USB].value;
constexpr const char* kCoreSection = manager_names::kCoreSection;
constexpr const char* kPathValue = manager_names::kManagerPathValue;

// Batches this long drown the timer's resolution and yet stay short enough for the two sides to
// alternate often. With 61 batches a side, a row takes a little over a second when both sides cost
// the same.
constexpr double kBatchSeconds = 0.01;  // each batch runs about this long
constexpr DWORD kWindowTimeoutMs = 10000;
// Written down here, not read from the library: it is the fixed baseline of the start row and has
// to follow the library's real pause if that changes.
constexpr double kStartPollSeconds = 0.1;  // the library's pause between looks for the window

// Batches per side and row; main replaces it from --batches and keeps it at 3 or more, so Median
// never gets an empty list from CompareCalls.
int g_batches = 61;

// ---------------------------------------------------------------------------------------------
// Timing.

double Seconds() {
  // Initialised by the first call only. The counter's frequency does not change while the system
  // runs, so later calls pay for one counter read and a division.
  static double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

// Takes a copy because it sorts. An odd count gives the middle value (index 30 of 61), an even one
// the mean of the middle two (indexes 1 and 2 of 4). The list must not be empty, since n / 2 - 1
// would wrap around.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The callable is a template parameter, not a std::function, so no indirect call is added to what
// is timed. The loop's own cost stays in the figure, for both sides alike.
template <class Call>
double SecondsPerCall(Call& call, long calls) {
  double start = Seconds();
  for (long i = 0; i < calls; ++i) call();
  return (Seconds() - start) / static_cast<double>(calls);
}

// Calls per batch such that the baseline's batch takes about kBatchSeconds.
template <class Call>
long CallsPerBatch(Call& call) {
  // Doubles the count until a trial lasts a quarter of a batch, then scales up. For a call of 1
  // µs, 2048 calls take 2.05 ms, under the 2.5 ms limit; 4096 take 4.1 ms and end the search, and
  // 0.01 s / 1 µs gives 10000 calls.
  long calls = 1;
  for (;;) {
    double start = Seconds();
    for (long i = 0; i < calls; ++i) call();
    double elapsed = Seconds() - start;
    // The cap on the count ends the loop even for a call too quick to fill the time.
    if (elapsed >= kBatchSeconds / 4 || calls >= (1L << 26)) {
      double perCall = elapsed / static_cast<double>(calls);
      // The 1 ns floor avoids dividing by zero when the timer saw no time pass.
      long wanted = static_cast<long>(kBatchSeconds / (perCall > 0 ? perCall : 1e-9));
      // A call longer than a whole batch would come out as 0 calls, so at least one is made.
      return std::max(1L, wanted);
    }
    calls *= 2;
  }
}

// One line of the printed table. Both times are seconds per call, and the printed ratio is library
// / base, so above 1 the export costs more than its baseline. An empty note prints nothing.
struct Row {
  std::string measured;
  double library;  // seconds, median
  std::string baseline;
  double base;  // seconds, median
  std::string note;
};

// Rows collect here while the bench runs, and PrintTable writes them at the end in the order in
// which they were added.
std::vector<Row> g_rows;

// Times both callables over the same number of calls, derived from the baseline alone, so a slow
// export makes its batches longer instead of changing the count. The callables may keep state by
// reference between calls, as the toggling rows do.
template <class Library, class Baseline>
void CompareCalls(const char* measured, Library library, const char* baselineName,
                  Baseline baseline, const char* note = "") {
  // One untimed call each, so that first-call costs fall neither into the calibration nor into the
  // first batch.
  library();
  baseline();
  long calls = CallsPerBatch(baseline);
  std::vector<double> lib, base;
  for (int batch = 0; batch < g_batches; ++batch) {
    // Alternate which goes first so that neither always runs on a warmed-up cache.
    if (batch % 2 == 0) {
      lib.push_back(SecondsPerCall(library, calls));
      base.push_back(SecondsPerCall(baseline, calls));
    } else {
      base.push_back(SecondsPerCall(baseline, calls));
      lib.push_back(SecondsPerCall(library, calls));
    }
  }
  g_rows.push_back({measured, Median(lib), baselineName, Median(base), note});
  fprintf(stderr, "  %s: %ld calls per batch, %d batches\n", measured, calls, g_batches);
}

std::string Duration(double seconds) {
  char text[32];
  if (seconds < 1e-6) snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  else if (seconds < 1e-3) snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
  else snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  return text;
}

// Writes a Markdown table and then the notes as a list. The blank line that ends the table is
// printed once, before the first note, and not at all without notes.
void PrintTable() {
  printf("| Measured | Median | Baseline | Median | Ratio |\n");
  printf("|---|---:|---|---:|---:|\n");
  for (const Row& row : g_rows) {
    printf("| %s | %s | %s | %s | %.2f |\n", row.measured.c_str(), Duration(row.library).c_str(),
           row.baseline.c_str(), Duration(row.base).c_str(), row.library / row.base);
  }
  bool anyNote = false;
  for (const Row& row : g_rows) {
    if (row.note.empty()) continue;
    if (!anyNote) printf("\n");
    anyNote = true;
    printf("- %s: %s\n", row.measured.c_str(), row.note.c_str());
  }
}

// Declared ahead for Fail. It must not call Fail itself, directly or through a helper, or a
// failing clean-up would recurse.
void EndManagersQuietly();

// Ends the bench, leaving no manager of its own behind.
[[noreturn]] void Fail(const char* what) {
  // Printed before the clean-up, whose own system calls would overwrite the last error.
  fprintf(stderr, "api_bench: %s (error %lu)\n", what, GetLastError());
  EndManagersQuietly();
  exit(1);
}

// ---------------------------------------------------------------------------------------------
// The build's programs, next to this one.

std::string BinPath(const char* name) {
  char path[MAX_PATH];
  // A result of MAX_PATH means that the path was cut off, so it counts as a failure just as 0
  // does.
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) Fail("cannot find the program's directory");
  std::string dir(path, n);
  // Keeps everything up to and including the last backslash: C:\b\x.exe and the name y.dll give
  // C:\b\y.dll.
  return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

// ---------------------------------------------------------------------------------------------
// Settings the bench stores for its rows, put back as they were afterwards.

std::string UserKey(const char* section) { return std::string(kUserRoot) + section; }

// Remembers one per-user registry value on construction and writes it back on destruction.
// Construct it before the first store to that value, or it remembers the bench's own data.
class SavedValue {
 public:
  SavedValue(const char* section, const char* name) : key_(UserKey(section)), name_(name) {
    win32::UniqueKey key;
    // A missing key or value leaves existed_ false, which makes the destructor delete the value
    // instead of restoring it.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
      return;
    DWORD size = 0;
    // The first query gets only the size, the second the bytes. The type is kept too, so a value
    // of any registry type goes back as it was.
    if (RegQueryValueExA(key.Get(), name_.c_str(), nullptr, &type_, nullptr, &size) ==
        ERROR_SUCCESS) {
      data_.resize(size);
      existed_ = RegQueryValueExA(key.Get(), name_.c_str(), nullptr, &type_,
                                  reinterpret_cast<BYTE*>(&data_[0]), &size) == ERROR_SUCCESS;
      // Trims the buffer to the number of bytes that the second query reported.
      data_.resize(size);
    }
  }
  ~SavedValue() {
    win32::UniqueKey key;
    // Opens the key, or creates it if it has gone in the meantime. A destructor has nobody to
    // report to, so a failure here just returns.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key.Receive(), nullptr) != ERROR_SUCCESS)
      return;
    if (existed_) {
      RegSetValueExA(key.Get(), name_.c_str(), 0, type_,
                     reinterpret_cast<const BYTE*>(data_.data()), static_cast<DWORD>(data_.size()));
    } else {
      RegDeleteValueA(key.Get(), name_.c_str());
    }
  }
  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue&) = delete;

 private:
  std::string key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::string data_;
};

void StoreUserValue(const char* section, const char* name, DWORD type, const void* data,
                    DWORD size) {
  // The status outlives the inner block so that the key is closed before Fail runs: Fail leaves
  // through exit, which does not run the destructors of local objects.
  LONG status;
  {
    win32::UniqueKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, UserKey(section).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
      Fail("cannot create a settings key");
    status = RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
  }
  if (status != ERROR_SUCCESS) Fail("cannot store a setting");
}

// Stores the four bytes of value as a REG_DWORD, the type that the raw writes of CommRows use as
// well.
void StoreUserNumber(const char* section, const char* name, DWORD value) {
  StoreUserValue(section, name, REG_DWORD, &value, sizeof value);
}

// ---------------------------------------------------------------------------------------------
// Manager windows.

HWND ManagerWindow() { return FindWindowA(manager_names::kManagerWindowClass, nullptr); }

// Polls every 5 ms until a manager window exists (present true) or none does (present false). The
// state is checked before the time, so a condition that already holds succeeds even with ms 0.
bool WaitForWindow(bool present, DWORD ms) {
  DWORD start = GetTickCount();
  while ((ManagerWindow() != nullptr) != present) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (GetTickCount() - start >= ms) return false;
    Sleep(5);
  }
  return true;
}

// Ends every process that owns a window of the manager's class, as far as it can.
void EndManagersQuietly() {
  // The limit on tries and the early returns keep the clean-up from hanging on a process that
  // cannot be opened or a window that does not go.
  for (int tries = 0; tries < 10; ++tries) {
    HWND window = ManagerWindow();
    if (window == nullptr) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    win32::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    // Ends the process without asking it to close, so it gets no chance to save anything.
    // Termination is asynchronous, hence the wait on the handle that follows.
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kWindowTimeoutMs);
    process.Reset();
    WaitForWindow(false, kWindowTimeoutMs);
  }
}

// The same, for the rows: a window that stays ends the bench.
void EndManagers() {
  HWND window;
  while ((window = ManagerWindow()) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    win32::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) Fail("cannot open a manager process");
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), kWindowTimeoutMs);
    // Closes the handle before the possible Fail, which would skip its destructor.
    process.Reset();
    if (!WaitForWindow(false, kWindowTimeoutMs)) Fail("a manager window stays");
  }
}

// The stand-in manager, started by the bench, answering as a healthy manager.
class Standin {
 public:
  Standin() {
    std::string path = BinPath("standin_manager.exe");
    // The quotes keep a path with spaces together as the first argument.
    std::string commandLine = "\"" + path + "\" --quiet";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, process_.Receive()))
      Fail("cannot start the stand-in manager");
    if (!WaitForWindow(true, kWindowTimeoutMs)) Fail("the stand-in's window did not appear");
  }
  // Waits for the process and then for its window to go, so that whatever comes next starts
  // without a manager.
  ~Standin() {
    TerminateProcess(process_.Process(), 0);
    WaitForSingleObject(process_.Process(), kWindowTimeoutMs);
    process_.Reset();
    WaitForWindow(false, kWindowTimeoutMs);
  }
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

 private:
  win32::UniqueProcessInformation process_;
};

// ---------------------------------------------------------------------------------------------
// The exports, resolved by name from the loaded DLL.

using GetVersionFn = DWORD(WINAPI*)(DWORD*);
using NoArgumentFn = DWORD(WINAPI*)();
using GetCommFn = DWORD(WINAPI*)(DWORD, DWORD*);
using SetCommFn = DWORD(WINAPI*)(DWORD, DWORD);
using SetAppFn = DWORD(WINAPI*)(DWORD, DWORD);

// Holds a DLL from the build's directory loaded for as long as the object lives. Function pointers
// from Get dangle after that, so main keeps all their users inside the block that owns the
// libraries.
class Library {
 public:
  explicit Library(const char* name) : module_(LoadLibraryA(BinPath(name).c_str())) {
    if (module_ == nullptr) Fail(name);
  }
  ~Library() { FreeLibrary(module_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  template <class Fn>
  Fn Get(const char* name) const {
    // Null when the DLL has no such export. The detour through void* keeps compilers from warning
    // about a cast between unrelated function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

// An export that this build of the DLL lacks skips its rows with a message.
template <class Fn>
Fn Find(const Library& library, const char* name) {
  Fn fn = library.Get<Fn>(name);
  if (fn == nullptr)
    fprintf(stderr, "api_bench: TDAPI.dll has no %s; its rows are skipped\n", name);
  return fn;
}

volatile DWORD g_sink;  // keeps results alive so that no call is optimised away

// ---------------------------------------------------------------------------------------------
// The rows.

void LoadRows() {
  std::string tdapi = BinPath("TDAPI.dll");
  std::string minimal = BinPath("bench_minimal.dll");
  // Loading a DLL that is already loaded only raises its reference count, and the row would then
  // time that instead of mapping and unmapping. This is why main calls LoadRows before it creates
  // its Library objects.
  if (GetModuleHandleA("TDAPI.dll") != nullptr) Fail("TDAPI.dll is already loaded");
  auto loadUnload = [](const std::string& path) {
    // Copies the path into the inner lambda, which outlives the call that made it.
    return [path] {
      HMODULE module = LoadLibraryA(path.c_str());
      if (module == nullptr) Fail("LoadLibrary");
      FreeLibrary(module);
    };
  };
  CompareCalls("LoadLibrary + FreeLibrary of TDAPI.dll", loadUnload(tdapi),
               "the same of a minimal DLL (bench_minimal.dll)", loadUnload(minimal),
               "both DLLs carry the same run-time start-up; the difference is mapping the larger "
               "image with its relocations and imports, and making and deleting the singleton");
}

void VersionRow(const Library& tdapi, const Library& minimal) {
  auto get = Find<GetVersionFn>(tdapi, "TdGetApiVersion");
  if (get == nullptr) return;
  auto bare = minimal.Get<GetVersionFn>("MinimalGetVersion");
  if (bare == nullptr) Fail("bench_minimal.dll has no MinimalGetVersion");
  DWORD version = 0;
  // One checked call first, so that an error path is never what gets timed.
  if (get(&version) != TD_OK || version != TD_API_VERSION) Fail("TdGetApiVersion");
  // One call type for both, so that both are timed by the very same loop code: for a call of a
  // few instructions the loop's placement shows otherwise.
  struct Call {
    GetVersionFn fn;
    DWORD* version;
    void operator()() const { g_sink = fn(version); }
  };
  CompareCalls("TdGetApiVersion", Call{get, &version}, "the same function in a minimal DLL",
               Call{bare, &version});
}

void CommRows(const Library& tdapi) {
  auto getComm = Find<GetCommFn>(tdapi, "TdGetCommStatus");
  auto setComm = Find<SetCommFn>(tdapi, "TdSetCommStatus");
  if (getComm == nullptr || setComm == nullptr) return;
  // A running manager would change what the switching rows measure, since their baselines contain
  // no message to one.
  if (ManagerWindow() != nullptr) Fail("a manager runs; the transport rows need none");

  // Both values are remembered before the stores below replace them, and written back when the
  // function returns.
  SavedValue savedModem(kTransportSection, kModemValue);
  SavedValue savedUsb(kUsbSection.c_str(), kUsbValue);
  StoreUserNumber(kTransportSection, kModemValue, 1);
  StoreUserNumber(kUsbSection.c_str(), kUsbValue, 1);

  std::string transportKey = UserKey(kTransportSection);
  std::string usbKey = UserKey(kUsbSection.c_str());
  // Makes a callable that opens, reads and closes on each call. The key path is copied, while the
  // name is kept as a pointer and so must outlive the callable, as the constants passed here do. A
  // failed read leaves 0 in g_sink.
  auto rawRead = [](const std::string& keyPath, const char* name) {
    return [keyPath, name] {
      HKEY key;
      DWORD value = 0, type = 0, size = sizeof value;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
      }
      g_sink = value;
    };
  };

  DWORD status = 0;
  // Both settings were stored as 1 above, so any other answer means that the export does not
  // report what the baselines read.
  if (getComm(TD_COMM_MODEM, &status) != TD_OK || status != 1) Fail("TdGetCommStatus (modem)");
  if (getComm(TD_COMM_USB, &status) != TD_OK || status != 1) Fail("TdGetCommStatus (USB)");
  CompareCalls(
      "TdGetCommStatus, modem", [&] { g_sink = getComm(TD_COMM_MODEM, &status); },
      "RegOpenKeyExA + RegQueryValueExA + RegCloseKey", rawRead(transportKey, kModemValue));
  CompareCalls(
      "TdGetCommStatus, USB", [&] { g_sink = getComm(TD_COMM_USB, &status); },
      "RegOpenKeyExA + RegQueryValueExA + RegCloseKey", rawRead(usbKey, kUsbValue),
      "the USB section name is assembled in a text buffer: one movable global block "
      "taken, locked, unlocked and freed per call; see the next row");
  auto readUsb = rawRead(usbKey, kUsbValue);
  // Times the same export again with a heavier baseline; how far the ratio drops from the row
  // before shows the share of the text buffer's block.
  CompareCalls(
      "TdGetCommStatus, USB", [&] { g_sink = getComm(TD_COMM_USB, &status); },
      "the same plus GlobalAlloc + GlobalLock + GlobalUnlock + GlobalFree of 256 bytes",
      [&] {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256);
        char* name = static_cast<char*>(GlobalLock(block));
        if (name != nullptr) strcpy(name, kUsbSection.c_str());
        readUsb();
        GlobalUnlock(block);
        GlobalFree(block);
      });

  // Switching without a manager: the export reads the setting, looks for the window, writes,
  // and reads back. The first baseline only writes and reads back; the second makes exactly
  // the platform calls that the export makes, which is where the difference lies.
  DWORD next = 0;
  auto rawWrite = [](const std::string& keyPath, const char* name, DWORD value, bool askType) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
      Fail("RegCreateKeyExA");
    // Null data and size pointers make this query ask for the type alone, as an extra call whose
    // result is not used.
    if (askType) {
      DWORD type = 0;
      RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
    }
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  };
  auto readModem = rawRead(transportKey, kModemValue);
  // Tries both directions before timing and leaves the modem on, as it was stored above.
  if (setComm(TD_COMM_MODEM, 0) != TD_OK || setComm(TD_COMM_MODEM, 1) != TD_OK)
    Fail("TdSetCommStatus (modem)");
  CompareCalls(
      "TdSetCommStatus toggling the modem, no manager",
      [&] {
        next ^= 1;
        g_sink = setComm(TD_COMM_MODEM, next);
      },
      "write (RegCreateKeyExA + RegSetValueExA + RegCloseKey) and read back",
      [&] {
        next ^= 1;
        rawWrite(transportKey, kModemValue, next, false);
        readModem();
      },
      "the export also reads the setting first, looks for the manager's window and asks the "
      "type of the stored value before writing; see the next row");
  CompareCalls(
      "TdSetCommStatus toggling the modem, no manager",
      [&] {
        next ^= 1;
        g_sink = setComm(TD_COMM_MODEM, next);
      },
      "the export's own platform calls: read, FindWindowA, write with type query, read back",
      [&] {
        next ^= 1;
        readModem();
        g_sink = ManagerWindow() != nullptr;
        rawWrite(transportKey, kModemValue, next, true);
        readModem();
      });
}

void RequestRow(const Library& tdapi) {
  auto check = Find<NoArgumentFn>(tdapi, "TdCheckApiStatus");
  if (check == nullptr) return;
  Standin standin;
  if (check() != TD_OK) Fail("TdCheckApiStatus against the stand-in");
  CompareCalls(
      "TdCheckApiStatus, stand-in running", [&] { g_sink = check(); },
      "FindWindowA + SendMessageTimeoutA to the same window, as the library sends",
      [] {
        HWND window = ManagerWindow();
        DWORD_PTR reply = 0;
        SendMessageTimeoutA(window, manager_names::kManagerRequestMessage,
                            manager_names::kCheckApiStatus, 0, manager_link::kSendFlags,
                            manager_link::kSendBoundMs, &reply);
        g_sink = static_cast<DWORD>(reply);
      });
}

// How soon a start returns once the manager's window exists. A watcher thread notes when the
// window appears; the library looks for it every 100 ms, which bounds the delay.
struct Watch {
  double appeared = 0;
  HANDLE stop = nullptr;
};

// Looks for the window about every millisecond and notes the time of the first sighting. The wait
// on the stop event doubles as the pause, so a signal ends the thread at once, without another
// look.
DWORD WINAPI WatchForWindow(void* context) {
  auto watch = static_cast<Watch*>(context);
  for (;;) {
    if (ManagerWindow() != nullptr) {
      watch->appeared = Seconds();
      return 0;
    }
    if (WaitForSingleObject(watch->stop, 1) != WAIT_TIMEOUT) return 0;
  }
}

void StartRow(const Library& tdapi) {
  auto setApp = Find<SetAppFn>(tdapi, "TdSetAppStatus");
  if (setApp == nullptr) return;
  // A manager that is already running would let the watcher see a window before the start under
  // test has made one.
  EndManagers();
  SavedValue savedPath(kCoreSection, kPathValue);
  std::string standin = BinPath("standin_manager.exe");
  // The size includes the terminating null, which a REG_SZ value is stored with.
  StoreUserValue(kCoreSection, kPathValue, REG_SZ, standin.c_str(),
                 static_cast<DWORD>(standin.size() + 1));
  // Set in this process because child processes inherit its environment.
  SetEnvironmentVariableA("TDSTANDIN_QUIET", "1");

  const int runs = 15;
  std::vector<double> delays;
  double worst = 0;
  int missed = 0;  // starts that returned before the watcher's next look: not measured
  // Aims for 15 measured starts and gives up after 30 tries, so missed ones are made good without
  // looping for ever.
  for (int run = 0; static_cast<int>(delays.size()) < runs && run < 2 * runs; ++run) {
    // Spread the moment the window appears over the library's poll period.
    char windowDelay[16];
    // Gives delays of 0, 37, 74, 11, 48 and so on. As 37 and 100 share no factor, none repeats
    // within the 30 tries.
    snprintf(windowDelay, sizeof windowDelay, "%d", (run * 37) % 100);
    SetEnvironmentVariableA("TDSTANDIN_WINDOW_DELAY", windowDelay);

    Watch watch;
    watch.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE watcher = CreateThread(nullptr, 0, WatchForWindow, &watch, 0, nullptr);
    if (watch.stop == nullptr || watcher == nullptr) Fail("cannot start the watcher");
    DWORD result = setApp(TD_APP_START, 0);
    // Taken before the watcher is stopped, so that ending the thread does not count as delay.
    double returned = Seconds();
    SetEvent(watch.stop);
    // Once the thread has ended, nothing writes to watch any more and it can be read without a
    // lock.
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    CloseHandle(watch.stop);
    if (result != TD_OK) Fail("TdSetAppStatus did not start the stand-in");
    if (watch.appeared != 0) {
      // The watcher may see the window just before the start returns yet read the clock just after
      // it; that small negative difference counts as 0.
      double delay = std::max(0.0, returned - watch.appeared);
      delays.push_back(delay);
      worst = std::max(worst, delay);
    } else {
      ++missed;
    }
    if (setApp(TD_APP_STOP, 0) != TD_OK) EndManagers();
    // The next run must begin without a manager, so one that is still there after the stop is
    // ended here. With no window left this returns at once.
    EndManagers();
  }
  // A null value removes the variable from the environment.
  SetEnvironmentVariableA("TDSTANDIN_WINDOW_DELAY", nullptr);
  SetEnvironmentVariableA("TDSTANDIN_QUIET", nullptr);
  char note[256];
  if (delays.empty()) Fail("no start could be measured");
  snprintf(note, sizeof note,
           "%d starts of the stand-in measured (%d returned between two looks of the watcher); "
           "the longest took %s after its window appeared",
           static_cast<int>(delays.size()), missed, Duration(worst).c_str());
  // The baseline is the constant poll period, not a measurement, so the ratio is the delay's share
  // of it: a median of 50 ms prints 0.50.
  g_rows.push_back({"TdSetAppStatus start: return after the window appears", Median(delays),
                    "the library's poll period", kStartPollSeconds, note});
  fprintf(stderr, "  start: %d runs measured\n", static_cast<int>(delays.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // The prefix is 10 characters long, so the number starts there. Text that is no number reads
    // as 0 and becomes 3; other arguments are ignored.
    if (strncmp(argv[i], "--batches=", 10) == 0) g_batches = std::max(3, atoi(argv[i] + 10));
  }
  // Lessens the chance that other threads interrupt a batch.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
  fprintf(stderr, "api_bench: %d batches per row, median reported\n", g_batches);

  // Ends whatever manager is running on the machine, because CommRows refuses to run beside one.
  EndManagers();
  LoadRows();
  {
    // Loaded only after LoadRows, which needs TDAPI.dll to be absent. The block unloads both DLLs
    // before the table is printed.
    Library tdapi("TDAPI.dll");
    Library minimal("bench_minimal.dll");
    VersionRow(tdapi, minimal);
    CommRows(tdapi);
    RequestRow(tdapi);
    StartRow(tdapi);
  }
  // Only the table goes to stdout; progress and errors go to stderr, so the output can be
  // redirected on its own.
  PrintTable();
  fflush(stdout);
  return 0;
}

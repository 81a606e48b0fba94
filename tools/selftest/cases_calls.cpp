// The cases that need no manager: the version, the export table, the requests when no manager
// runs, and the arguments every function refuses before it does anything.
#include <cstring>

#include "cases.h"
#include "manager_names.h"

namespace selftest {
namespace {

// A value no function of the library stores, so that a write to an out-parameter shows.
constexpr DWORD kSentinel = 0xBDBDBDBD;

struct Export {
  const char* name;
  WORD ordinal;
};

const Export kExports[] = {
    {"TdGetApiVersion", TD_ORDINAL_GetApiVersion},
    {"TdGetSyncStatus", TD_ORDINAL_GetSyncStatus},
    {"TdCheckApiStatus", TD_ORDINAL_CheckApiStatus},
    {"TdDisplayCustomDlg", TD_ORDINAL_DisplayCustomDlg},
    {"TdDisplaySetupDlg", TD_ORDINAL_DisplaySetupDlg},
    {"TdDisplayLog", TD_ORDINAL_DisplayLog},
    {"TdResetComm", TD_ORDINAL_ResetComm},
    {"TdSetCommStatus", TD_ORDINAL_SetCommStatus},
    {"TdGetCommStatus", TD_ORDINAL_GetCommStatus},
    {"TdRefreshConduitInfo", TD_ORDINAL_RefreshConduitInfo},
    {"TdSetAppStatus", TD_ORDINAL_SetAppStatus},
    {"TdDisplayFileLink", TD_ORDINAL_DisplayFileLink},
};

// The ordinal between TdRefreshConduitInfo's and TdDisplayFileLink's stays empty.
constexpr WORD kEmptyOrdinal = 110;

// The loaded DLL's export directory, as the loader reads it; null when it has none.
const IMAGE_EXPORT_DIRECTORY* ExportDirectory(HMODULE module) {
  const BYTE* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0) return nullptr;
  return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
}

// One call, its result, and whether it may have touched the out-parameter it was given.
struct ArgumentRow {
  const char* call;
  TDRESULT (*make)(DWORD* out);
  TDRESULT expected;
};

const ArgumentRow kArgumentRows[] = {
    {"TdGetSyncStatus(NULL)", [](DWORD*) { return TdGetSyncStatus(nullptr); }, TDERR_NULL_POINTER},
    {"TdGetCommStatus(5, &status)", [](DWORD* out) { return TdGetCommStatus(5, out); },
     TDERR_BAD_TYPE},
    {"TdGetCommStatus(0xFFFFFFFF, &status)",
     [](DWORD* out) { return TdGetCommStatus(0xFFFFFFFF, out); }, TDERR_BAD_TYPE},
    {"TdGetCommStatus(local, NULL)", [](DWORD*) { return TdGetCommStatus(TD_COMM_LOCAL, nullptr); },
     TDERR_NULL_POINTER},
    {"TdSetCommStatus(local, 2)", [](DWORD*) { return TdSetCommStatus(TD_COMM_LOCAL, 2); },
     TDERR_BAD_COMM_STATUS},
    {"TdSetCommStatus(7, 1)", [](DWORD*) { return TdSetCommStatus(7, TD_COMM_ON); },
     TDERR_BAD_TYPE},
    {"TdSetCommStatus(7, 2)", [](DWORD*) { return TdSetCommStatus(7, 2); }, TDERR_BAD_COMM_STATUS},
    {"TdSetAppStatus(3, 0)", [](DWORD*) { return TdSetAppStatus(3, 0); }, TDERR_BAD_APP_STATUS},
    {"TdSetAppStatus(0xFFFFFFFF, 0)", [](DWORD*) { return TdSetAppStatus(0xFFFFFFFF, 0); },
     TDERR_BAD_APP_STATUS},
};

}  // namespace

const RequestRow kRequestRows[kRequestCount] = {
    {"TdCheckApiStatus()", [](DWORD*) { return TdCheckApiStatus(); }},
    {"TdGetSyncStatus(&status)", [](DWORD* out) { return TdGetSyncStatus(out); }},
    {"TdDisplayCustomDlg()", [](DWORD*) { return TdDisplayCustomDlg(); }},
    {"TdDisplaySetupDlg()", [](DWORD*) { return TdDisplaySetupDlg(); }},
    {"TdDisplayLog(1)", [](DWORD*) { return TdDisplayLog(1); }},
    {"TdDisplayFileLink(1)", [](DWORD*) { return TdDisplayFileLink(1); }},
    {"TdResetComm()", [](DWORD*) { return TdResetComm(); }},
    {"TdRefreshConduitInfo()", [](DWORD*) { return TdRefreshConduitInfo(); }},
};

void VersionIsOnePointTwo(Check* check) {
  DWORD version = kSentinel;
  check->ExpectResult("TdGetApiVersion(&version)", TD_OK, TdGetApiVersion(&version));
  check->ExpectNumber("the version TdGetApiVersion stored", TD_API_VERSION, version);
  check->ExpectResult("TdGetApiVersion(NULL)", TDERR_NULL_POINTER, TdGetApiVersion(nullptr));
}

void OrdinalsMatchNames(Check* check) {
  // The DLL this program was linked against, as the loader found it.
  HMODULE dll = GetModuleHandleA("TDAPI.dll");
  if (!check->Expect(dll != nullptr, "TDAPI.dll is not loaded in this process")) return;
  for (const Export& row : kExports) {
    FARPROC byName = GetProcAddress(dll, row.name);
    FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(row.ordinal));
    if (!check->Expect(byName != nullptr, std::string("no export named ") + row.name)) return;
    check->Expect(byOrdinal == byName, std::string(row.name) + ": ordinal " +
                                           std::to_string(row.ordinal) +
                                           " is not the export of that name");
  }
  check->Expect(GetProcAddress(dll, MAKEINTRESOURCEA(kEmptyOrdinal)) == nullptr,
                "ordinal " + std::to_string(kEmptyOrdinal) + " should be empty, but resolves");
  const IMAGE_EXPORT_DIRECTORY* exports = ExportDirectory(dll);
  if (!check->Expect(exports != nullptr, "TDAPI.dll has no export directory")) return;
  const DWORD twelve = sizeof kExports / sizeof kExports[0];
  check->ExpectNumber("the names TDAPI.dll exports", twelve, exports->NumberOfNames);
  check->ExpectNumber("the lowest ordinal of TDAPI.dll", TD_ORDINAL_GetApiVersion, exports->Base);
}

void RequestsWithoutManager(Check* check) {
  if (!check->Expect(ManagerWindow() == nullptr,
                     "a window of the manager's class exists on the case's own desktop")) {
    return;
  }
  for (const RequestRow& row : kRequestRows) {
    DWORD out = kSentinel;
    check->ExpectResult(row.call, TDERR_NOT_RUNNING, row.make(&out));
    check->ExpectNumber(std::string(row.call) + " left its out-parameter", kSentinel, out);
  }
}

void BadArgumentsLeaveOutputsAlone(Check* check) {
  for (const ArgumentRow& row : kArgumentRows) {
    DWORD out = kSentinel;
    check->ExpectResult(row.call, row.expected, row.make(&out));
    check->ExpectNumber(std::string(row.call) + " left its out-parameter", kSentinel, out);
  }
  // Refused before anything was written.
  check->Expect(!ReadStored(Hive::kUser, TransportSection(TD_COMM_LOCAL),
                            manager_names::kTransports[TD_COMM_LOCAL].value)
                     .present,
                "a refused TdSetCommStatus stored a value");
}

}  // namespace selftest

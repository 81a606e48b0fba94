// The header from C++ (its declarations have C linkage) and the import library's twelve
// functions; every check holds whether or not the manager runs, and none changes a setting.
#include <tdapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Check {
  const char* what;
  bool holds;
};

}  // namespace

int main() {
  DWORD version = 0;
  DWORD status = 0xBDBDBDBD;
  const std::vector<Check> checks = {
      {"TdGetApiVersion", TdGetApiVersion(&version) == TD_OK && version == TD_API_VERSION},
      {"TdGetSyncStatus(nullptr)", TdGetSyncStatus(nullptr) == TDERR_NULL_POINTER},
      {"TdGetCommStatus(0xFFFFFFFF)",
       TdGetCommStatus(0xFFFFFFFF, &status) == TDERR_BAD_TYPE && status == 0xBDBDBDBD},
      {"TdGetCommStatus(local)", TdGetCommStatus(TD_COMM_LOCAL, &status) == TD_OK},
      {"TdSetCommStatus(7, 2)", TdSetCommStatus(7, 2) == TDERR_BAD_COMM_STATUS},
      {"TdSetCommStatus(7, 1)", TdSetCommStatus(7, TD_COMM_ON) == TDERR_BAD_TYPE},
      {"TdSetAppStatus(0xFFFFFFFF)",
       TdSetAppStatus(0xFFFFFFFF, TD_LAUNCH_V) == TDERR_BAD_APP_STATUS},
  };
  // Linked, not called: they would talk to a running manager.
  const void* linked[] = {
      reinterpret_cast<const void*>(&TdCheckApiStatus),
      reinterpret_cast<const void*>(&TdDisplayCustomDlg),
      reinterpret_cast<const void*>(&TdDisplaySetupDlg),
      reinterpret_cast<const void*>(&TdDisplayLog),
      reinterpret_cast<const void*>(&TdResetComm),
      reinterpret_cast<const void*>(&TdRefreshConduitInfo),
      reinterpret_cast<const void*>(&TdDisplayFileLink),
  };
  int failures = 0;
  for (const Check& check : checks) {
    if (!check.holds) {
      std::printf("failed: %s\n", check.what);
      ++failures;
    }
  }
  for (const void* function : linked) {
    if (function == nullptr) {
      std::printf("failed: an export did not resolve\n");
      ++failures;
    }
  }
  std::printf("consumer_cxx: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}

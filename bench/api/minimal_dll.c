/* bench_minimal.dll: the smallest DLL that a caller can load and call, built with the same
 * run-time start-up and link options as TDAPI.dll, as the baseline for loading and for the
 * bare cost of calling an export. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}

/* Same signature and work as TdGetApiVersion. */
__declspec(dllexport) DWORD WINAPI MinimalGetVersion(DWORD* version) {
  if (version == NULL) return 0x1000000AUL;
  *version = 0x00010002UL;
  return 0;
}

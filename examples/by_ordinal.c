/*
 * by_ordinal.c - use TDAPI.dll without its import library: load it at run time and resolve
 * all twelve functions by their fixed ordinals.
 *
 * Build (MinGW):      @TDAPI_TRIPLET@-gcc -Wall -Wextra by_ordinal.c -I<sdk>/include
 * Build (Microsoft):  cl /W4 by_ordinal.c /I<sdk>\include
 * No import library is needed; TDAPI.dll must be where LoadLibrary finds it (next to the
 * program). The pointers must be declared WINAPI (stdcall), as below, and a @TDAPI_BITS@-bit
 * program loads only the @TDAPI_BITS@-bit TDAPI.dll.
 *
 * GetProcAddress returns a FARPROC, a pointer to a function of another type. Converting it
 * straight to the function's own type draws -Wcast-function-type (part of -Wextra) from C++
 * compilers and from 64-bit C compilers; going
 * through the generic function pointer type void (*)(void) says that the conversion is meant,
 * and the pointer is called only through its real type.
 *
 * Exit code 0 when every function was found, ordinal 110 was empty and the interface version
 * is 1.2; 1 otherwise.
 */
#include <stdio.h>

#include <tdapi.h>

typedef void (*AnyFunction)(void);

typedef TDRESULT(WINAPI* NoArgumentFn)(void);
typedef TDRESULT(WINAPI* ValueFn)(DWORD);
typedef TDRESULT(WINAPI* ResultFn)(DWORD*);
typedef TDRESULT(WINAPI* TwoValuesFn)(DWORD, DWORD);
typedef TDRESULT(WINAPI* ValueAndResultFn)(DWORD, DWORD*);

/* The twelve functions as this program calls them. */
struct TdApi {
  ResultFn getApiVersion;
  ResultFn getSyncStatus;
  NoArgumentFn checkApiStatus;
  NoArgumentFn displayCustomDlg;
  NoArgumentFn displaySetupDlg;
  ValueFn displayLog;
  NoArgumentFn resetComm;
  TwoValuesFn setCommStatus;
  ValueAndResultFn getCommStatus;
  NoArgumentFn refreshConduitInfo;
  TwoValuesFn setAppStatus;
  ValueFn displayFileLink;
};

/* The export at ordinal, as a generic function pointer; NULL when there is none. */
static AnyFunction Resolve(HMODULE dll, int ordinal, int* missing) {
  AnyFunction function = (AnyFunction)GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
  if (function == NULL) {
    printf("ordinal %d: not found\n", ordinal);
    ++*missing;
  }
  return function;
}

/* Fills api; returns the number of functions not found. */
static int ResolveAll(HMODULE dll, struct TdApi* api) {
  int missing = 0;
  api->getApiVersion = (ResultFn)Resolve(dll, TD_ORDINAL_GetApiVersion, &missing);
  api->getSyncStatus = (ResultFn)Resolve(dll, TD_ORDINAL_GetSyncStatus, &missing);
  api->checkApiStatus = (NoArgumentFn)Resolve(dll, TD_ORDINAL_CheckApiStatus, &missing);
  api->displayCustomDlg = (NoArgumentFn)Resolve(dll, TD_ORDINAL_DisplayCustomDlg, &missing);
  api->displaySetupDlg = (NoArgumentFn)Resolve(dll, TD_ORDINAL_DisplaySetupDlg, &missing);
  api->displayLog = (ValueFn)Resolve(dll, TD_ORDINAL_DisplayLog, &missing);
  api->resetComm = (NoArgumentFn)Resolve(dll, TD_ORDINAL_ResetComm, &missing);
  api->setCommStatus = (TwoValuesFn)Resolve(dll, TD_ORDINAL_SetCommStatus, &missing);
  api->getCommStatus = (ValueAndResultFn)Resolve(dll, TD_ORDINAL_GetCommStatus, &missing);
  api->refreshConduitInfo = (NoArgumentFn)Resolve(dll, TD_ORDINAL_RefreshConduitInfo, &missing);
  api->setAppStatus = (TwoValuesFn)Resolve(dll, TD_ORDINAL_SetAppStatus, &missing);
  api->displayFileLink = (ValueFn)Resolve(dll, TD_ORDINAL_DisplayFileLink, &missing);
  return missing;
}

int main(void) {
  struct TdApi api;
  DWORD version = 0;
  DWORD usb = 0;
  TDRESULT result;
  int failures = 0;
  HMODULE dll = LoadLibraryA("TDAPI.dll");
  if (dll == NULL) {
    printf("TDAPI.dll cannot be loaded (error %lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  if (ResolveAll(dll, &api) != 0) {
    FreeLibrary(dll);
    return 1;
  }
  /* The ordinals between the listed ones are empty; 110 is not TdDisplayFileLink (1110). */
  if (GetProcAddress(dll, MAKEINTRESOURCEA(110)) != NULL) {
    printf("ordinal 110: unexpectedly present\n");
    ++failures;
  }

  result = api.getApiVersion(&version);
  if (result == TD_OK && version == TD_API_VERSION) {
    printf("interface version %lu.%lu\n", (unsigned long)(version >> 16),
           (unsigned long)(version & 0xFFFF));
  } else {
    printf("interface version: result 0x%08lX, version 0x%08lX\n", (unsigned long)result,
           (unsigned long)version);
    ++failures;
  }

  result = api.getCommStatus(TD_COMM_USB, &usb);
  if (TD_SUCCEEDED(result)) {
    printf("usb: %s\n", usb != 0 ? "on" : "off");
  } else {
    printf("usb: result 0x%08lX\n", (unsigned long)result);
    ++failures;
  }

  switch (api.checkApiStatus()) {
    case TD_OK: printf("manager: serves this interface\n"); break;
    case TDERR_NOT_CONFIRMED: printf("manager: runs, does not serve this interface\n"); break;
    case TDERR_NOT_RUNNING: printf("manager: not running\n"); break;
    default:
      printf("manager: unexpected result\n");
      ++failures;
      break;
  }

  FreeLibrary(dll);
  return failures == 0 ? 0 : 1;
}

/* Calls TDAPI.dll through the import library and by ordinal; every check is one that holds
 * whether or not the manager runs, and none changes a setting. */
#include <stdio.h>

#include <tdapi.h>

static int failures = 0;

static void expect(int holds, const char* what) {
  if (!holds) {
    printf("failed: %s\n", what);
    ++failures;
  }
}

typedef TDRESULT(WINAPI* GetApiVersionFunction)(DWORD*);
/* GetProcAddress's result goes through the generic function pointer type, which keeps the
 * conversion free of -Wcast-function-type. */
typedef void (*AnyFunction)(void);

int main(void) {
  DWORD version = 0;
  DWORD status = 0xBDBDBDBD;
  HMODULE dll;
  GetApiVersionFunction byOrdinal;

  expect(TdGetApiVersion(&version) == TD_OK && version == TD_API_VERSION, "TdGetApiVersion");
  expect(TdGetApiVersion(NULL) == TDERR_NULL_POINTER, "TdGetApiVersion(NULL)");
  expect(TdGetSyncStatus(NULL) == TDERR_NULL_POINTER, "TdGetSyncStatus(NULL)");
  expect(TdGetCommStatus(5, &status) == TDERR_BAD_TYPE && status == 0xBDBDBDBD,
         "TdGetCommStatus(5)");
  expect(TdSetCommStatus(TD_COMM_USB, 2) == TDERR_BAD_COMM_STATUS, "TdSetCommStatus(usb, 2)");
  expect(TdSetAppStatus(3, 0) == TDERR_BAD_APP_STATUS, "TdSetAppStatus(3)");

  /* Loading by ordinal, as a caller without the import library does. */
  dll = LoadLibraryA("TDAPI.dll");
  expect(dll != NULL, "LoadLibraryA");
  if (dll != NULL) {
    byOrdinal = (GetApiVersionFunction)(AnyFunction)GetProcAddress(
        dll, MAKEINTRESOURCEA(TD_ORDINAL_GetApiVersion));
    expect(byOrdinal != NULL, "ordinal 2");
    version = 0;
    expect(byOrdinal != NULL && byOrdinal(&version) == TD_OK && version == TD_API_VERSION,
           "TdGetApiVersion by ordinal");
    expect((AnyFunction)GetProcAddress(dll, MAKEINTRESOURCEA(TD_ORDINAL_DisplayFileLink)) ==
               (AnyFunction)TdDisplayFileLink,
           "ordinal 1110 is TdDisplayFileLink");
    expect(GetProcAddress(dll, MAKEINTRESOURCEA(110)) == NULL, "ordinal 110 is empty");
    FreeLibrary(dll);
  }

  printf("consumer_c: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}

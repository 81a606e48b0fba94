/*
 * The version that tdapi.h states (TDAPI_VERSION_MAJOR/MINOR/PATCH) is the one that the
 * TDAPI.dll beside this program carries in its version resource: the file and product version
 * numbers, and the FileVersion and ProductVersion strings. The build takes the resource's
 * version from the header; this holds the built DLL against the header a program compiles with.
 * Exit code 0 when they agree, 1 otherwise (each difference printed).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tdapi.h>

static int failures = 0;

static void ExpectNumber(const char* what, DWORD found, DWORD expected) {
  if (found == expected) return;
  printf("%s: 0x%08lX, the header states 0x%08lX\n", what, (unsigned long)found,
         (unsigned long)expected);
  ++failures;
}

static void ExpectString(void* block, const char* name, const char* expected) {
  char query[64];
  char* value = NULL;
  UINT length = 0;
  sprintf(query, "\\StringFileInfo\\040904b0\\%s", name);
  if (!VerQueryValueA(block, query, (void**)&value, &length) || value == NULL) {
    printf("%s: not in the version resource\n", name);
    ++failures;
  } else if (strcmp(value, expected) != 0) {
    printf("%s: \"%s\", the header states \"%s\"\n", name, value, expected);
    ++failures;
  }
}

int main(void) {
  const DWORD high = MAKELONG(TDAPI_VERSION_MINOR, TDAPI_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, TDAPI_VERSION_PATCH);
  char stated[32];
  char path[MAX_PATH];
  char* name;
  DWORD handle = 0;
  DWORD size;
  void* block;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT fixedSize = 0;

  sprintf(stated, "%d.%d.%d", TDAPI_VERSION_MAJOR, TDAPI_VERSION_MINOR, TDAPI_VERSION_PATCH);
  size = GetModuleFileNameA(NULL, path, sizeof path);
  name = strrchr(path, '\\');
  if (size == 0 || size >= sizeof path || name == NULL ||
      (size_t)(name + 1 - path) + sizeof "TDAPI.dll" > sizeof path) {
    printf("cannot tell this program's directory\n");
    return 1;
  }
  strcpy(name + 1, "TDAPI.dll");

  size = GetFileVersionInfoSizeA(path, &handle);
  block = size != 0 ? malloc(size) : NULL;
  if (block == NULL || !GetFileVersionInfoA(path, 0, size, block)) {
    printf("%s: no version resource (error %lu)\n", path, (unsigned long)GetLastError());
    free(block);
    return 1;
  }
  if (!VerQueryValueA(block, "\\", (void**)&fixed, &fixedSize) || fixedSize < sizeof *fixed) {
    printf("%s: no fixed version information\n", path);
    ++failures;
  } else {
    ExpectNumber("file version, high word pair", fixed->dwFileVersionMS, high);
    ExpectNumber("file version, low word pair", fixed->dwFileVersionLS, low);
    ExpectNumber("product version, high word pair", fixed->dwProductVersionMS, high);
    ExpectNumber("product version, low word pair", fixed->dwProductVersionLS, low);
  }
  ExpectString(block, "FileVersion", stated);
  ExpectString(block, "ProductVersion", stated);
  free(block);
  if (failures == 0) printf("TDAPI.dll and tdapi.h: version %s\n", stated);
  return failures == 0 ? 0 : 1;
}

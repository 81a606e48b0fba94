// TDAPI.dll as a caller sees it: loading, the export directory, ordinals, the version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "module_path.h"
#include "tdapi.h"

namespace {

// Checks the built DLL from outside, through the loader, its mapped headers and its version
// resource. The fixture loads the library before each of its tests and frees it afterwards, and
// those tests take the expected names and ordinals from one table. The reload test does its own
// loading and counts on no other reference to the module being held. The version test reads the
// resource from the file by path and needs no loaded module.
struct ExportRow {
  const char* name;
  WORD ordinal;
  int argumentBytes;  // stdcall decoration the name must not carry
};

// Taken as the complete list: an export added to the DLL needs a row here, or the directory test
// fails. The ordinals are sparse, and the empty ones are tested too.
const ExportRow kExports[] = {
    {"TdGetApiVersion", 2, 4},        {"TdGetSyncStatus", 100, 4},   {"TdCheckApiStatus", 101, 0},
    {"TdDisplayCustomDlg", 102, 0},   {"TdDisplaySetupDlg", 103, 0}, {"TdDisplayLog", 104, 4},
    {"TdResetComm", 105, 0},          {"TdSetCommStatus", 106, 8},   {"TdGetCommStatus", 107, 8},
    {"TdRefreshConduitInfo", 108, 0}, {"TdSetAppStatus", 109, 8},    {"TdDisplayFileLink", 1110, 4},
};

class LoadedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA(test_support::BinPath("TDAPI.dll").c_str());
    // A fatal failure here skips the test body, so the tests use module_ unchecked. TearDown still
    // runs, hence its null check.
    ASSERT_NE(module_, nullptr) << "LoadLibrary failed: " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The module handle is the address the image is mapped at, and offsets in its headers count from
  // there: DOS header, NT headers, data directory, export directory. The pointer is good only
  // until TearDown frees the library.
  const IMAGE_EXPORT_DIRECTORY* ExportDirectory() const {
    auto base = reinterpret_cast<const BYTE*>(module_);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  }

  HMODULE module_ = nullptr;
};

TEST_F(LoadedLibrary, EveryExportResolvesByNameAndOrdinalToTheSameAddress) {
  for (const ExportRow& row : kExports) {
    SCOPED_TRACE(row.name);
    FARPROC byName = GetProcAddress(module_, row.name);
    // An ordinal travels in the low word of the name pointer, with the high word zero.
    FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(row.ordinal));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
    // TdSetCommStatus with 8 gives TdSetCommStatus@8, and _TdSetCommStatus@8 below; neither may
    // resolve.
    std::string decorated = std::string(row.name) + "@" + std::to_string(row.argumentBytes);
    EXPECT_EQ(GetProcAddress(module_, decorated.c_str()), nullptr);
    EXPECT_EQ(GetProcAddress(module_, ("_" + decorated).c_str()), nullptr);
  }
}

TEST_F(LoadedLibrary, ExportsTheListedFunctionsAndNothingElse) {
  const IMAGE_EXPORT_DIRECTORY* dir = ExportDirectory();
  auto base = reinterpret_cast<const BYTE*>(module_);
  // Slot i of the address table belongs to ordinal Base + i: slot 0 is ordinal 2, slot 1108 is
  // ordinal 1110.
  EXPECT_EQ(dir->Base, 2u);
  auto names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  std::set<std::string> exported;
  for (DWORD i = 0; i < dir->NumberOfNames; ++i)
    exported.insert(reinterpret_cast<const char*>(base + names[i]));
  // Comparing sets leaves order aside and catches a missing name as well as an extra one.
  std::set<std::string> expected;
  for (const ExportRow& row : kExports) expected.insert(row.name);
  EXPECT_EQ(exported, expected);

  // Every non-empty slot of the address table is one of the listed ordinals.
  auto functions = reinterpret_cast<const DWORD*>(base + dir->AddressOfFunctions);
  // Unused ordinals between the first and the last still take a slot, holding 0; ordinal 3 is slot
  // 1.
  std::set<DWORD> ordinals;
  for (DWORD i = 0; i < dir->NumberOfFunctions; ++i)
    if (functions[i] != 0) ordinals.insert(dir->Base + i);
  std::set<DWORD> expectedOrdinals;
  for (const ExportRow& row : kExports) expectedOrdinals.insert(row.ordinal);
  EXPECT_EQ(ordinals, expectedOrdinals);
}

TEST_F(LoadedLibrary, EmptyOrdinalsResolveToNothing) {
  // Neighbours of the used ordinals: below the base, inside both gaps, and past the end of the
  // table.
  for (WORD ordinal : {1, 3, 99, 110, 111, 1109, 1111}) {
    SCOPED_TRACE(ordinal);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)), nullptr);
  }
}

TEST_F(LoadedLibrary, ApiVersionThroughTheDll) {
  using GetApiVersion = TDRESULT(WINAPI*)(DWORD*);
  // The pointer type must carry WINAPI as the export does, since in 32-bit code the callee takes
  // the arguments off the stack.
  auto get = reinterpret_cast<GetApiVersion>(
      reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(2))));
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get(nullptr), TDERR_NULL_POINTER);
  DWORD version = 0xBDBDBDBD;
  EXPECT_EQ(get(&version), TD_OK);
  EXPECT_EQ(version, 0x00010002u);
}

TEST(Loading, UnloadAndLoadAgain) {
  std::string path = test_support::BinPath("TDAPI.dll");
  for (int round = 0; round < 3; ++round) {
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "TdCheckApiStatus"), nullptr);
    ASSERT_TRUE(FreeLibrary(module));
    // FreeLibrary succeeds even when it merely lowers the reference count; a null handle shows
    // that the module is really gone.
    EXPECT_EQ(GetModuleHandleA("TDAPI.dll"), nullptr) << "still loaded after FreeLibrary";
  }
}

struct VersionString {
  const char* name;
  const char* value;
};

TEST(VersionResource, HoldsTheVersionAndStrings) {
  std::string path = test_support::BinPath("TDAPI.dll");
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, &block[0]));

  // VerQueryValueA hands out pointers into block, so block must outlive them.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  ASSERT_GE(fixedSize, sizeof(VS_FIXEDFILEINFO));
  // Each half packs two 16-bit numbers: 0x00070000 is 7 and 0, and with the low half 0 the version
  // is 7.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00070000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00070000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  // A flag counts only when its bit is set in the mask as well.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask & VS_FF_SPECIALBUILD,
            static_cast<DWORD>(VS_FF_SPECIALBUILD));

  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  UINT translationSize = 0;
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translations), &translationSize));
  ASSERT_GE(translationSize, sizeof(Translation));
  // Language 0x0409 and code page 1200, which is 0x04B0, together form the table name 040904b0
  // used in the queries below.
  EXPECT_EQ(translations[0].language, 0x0409);
  EXPECT_EQ(translations[0].codePage, 1200);

  const VersionString kStrings[] = {
      {"InternalName", "TDAPI"},   {"OriginalFilename", "TDAPI.dll"}, {"FileVersion", "7.0.0"},
      {"ProductVersion", "7.0.0"}, {"SpecialBuild", "Release"},
  };
  for (const VersionString& row : kStrings) {
    SCOPED_TRACE(row.name);
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + row.name;
    char* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueA(&block[0], query.c_str(), reinterpret_cast<void**>(&value), &length));
    EXPECT_STREQ(value, row.value);
  }

  // The description carries the registered sign, U+00AE, in the Unicode string table.
  std::wstring widePath(path.begin(), path.end());
  // The path was widened byte by byte, which holds for ASCII paths.
  DWORD wideSize = GetFileVersionInfoSizeW(widePath.c_str(), &handle);
  // The size is in bytes, so this many wide characters give twice the room needed.
  std::wstring wideBlock(wideSize, L'\0');
  ASSERT_TRUE(GetFileVersionInfoW(widePath.c_str(), 0, wideSize, &wideBlock[0]));
  wchar_t* description = nullptr;
  UINT descriptionLength = 0;
  ASSERT_TRUE(VerQueryValueW(&wideBlock[0], L"\\StringFileInfo\\040904b0\\FileDescription",
                             reinterpret_cast<void**>(&description), &descriptionLength));
  EXPECT_EQ(std::wstring(description), std::wstring(L"Tandrel\u00AE API"));
}

}  // namespace

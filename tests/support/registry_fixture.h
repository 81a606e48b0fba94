// The manager's settings as tests prepare and inspect them, through the registry API itself,
// and the fixture that gives each test a clean slate: no manager window, no settings.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// The two views of HKEY_LOCAL_MACHINE\Software that 64-bit Windows keeps: the 32-bit one, where
// the manager keeps its machine-wide settings, and the 64-bit one. A 32-bit program on 32-bit
// Windows has only the first.
enum class MachineView { k32Bit, k64Bit };

// True when this system keeps both views (a 64-bit program, or a 32-bit one on 64-bit Windows).
bool MachineHasTwoViews();

// Deletes the per-user settings tree and the machine-wide one in both views; absent trees are
// fine.
void DeleteManagerSettings();

// Writes one value under the per-user (or machine-wide, in the manager's view) settings,
// creating the section's key. section is relative to the settings root ("Core",
// "Transports\\TransportUSB"); a failed write is a test failure.
void SetUserValue(const char* section, const char* name, DWORD type, const void* data, DWORD size);
void SetMachineValue(const char* section, const char* name, DWORD type, const void* data,
                     DWORD size);
// The same in the view given.
void SetMachineValueInView(MachineView view, const char* section, const char* name, DWORD type,
                           const void* data, DWORD size);

bool UserKeyExists(const char* section);

// The raw bytes and type of a per-user value; false when the key or the value is missing.
bool GetUserValue(const char* section, const char* name, DWORD* type, std::string* data);

// Removes a per-user value; a missing one is fine.
void DeleteUserValue(const char* section, const char* name);

// For tests of the settings primitives: no settings before and after each test.
class CleanSettings : public ::testing::Test {
 protected:
  void SetUp() override { DeleteManagerSettings(); }
  void TearDown() override { DeleteManagerSettings(); }
};

// For tests of the exports: no manager window and no settings before and after each test, and
// the library frame attached in between (as the loader would when the DLL is loaded).
class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace test_support

#include "platform_facts.h"

#include <windows.h>

#include <cstdio>

#include "common/win32_holders.h"
#include "tdapi.h"

namespace selftest {
namespace {

// RtlGetVersion tells the version as it is; GetVersionEx tells a program without a manifest
// that names newer Windows an older one.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
using WineGetVersionFunction = const char*(CDECL*)();

// Resolves an export of a system DLL that older systems (or Wine) may lack; null then.
template <typename Function>
Function SystemFunction(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) return nullptr;
  // The generic function pointer first: GetProcAddress's type is not the function's.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

std::string Machine(USHORT machine) {
  switch (machine) {
    case IMAGE_FILE_MACHINE_I386: return "x86";
    case IMAGE_FILE_MACHINE_AMD64: return "x64";
    case IMAGE_FILE_MACHINE_ARM64: return "ARM64";
    case IMAGE_FILE_MACHINE_ARMNT: return "ARM";
    case IMAGE_FILE_MACHINE_UNKNOWN: return "native";
    default: break;
  }
  char text[16];
  snprintf(text, sizeof text, "0x%04X", machine);
  return text;
}

std::string ProcessorArchitecture() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
    case PROCESSOR_ARCHITECTURE_AMD64: return "x64";
    case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64";
    case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
    default: return std::to_string(info.wProcessorArchitecture);
  }
}

// How this process runs: natively, under WOW64 (a 32-bit process on 64-bit Windows), or as x86
// or x64 code emulated on ARM64.
std::string ProcessRuns() {
  auto isWow64Process2 = SystemFunction<IsWow64Process2Function>("kernel32.dll", "IsWow64Process2");
  USHORT process = IMAGE_FILE_MACHINE_UNKNOWN;
  USHORT native = IMAGE_FILE_MACHINE_UNKNOWN;
  if (isWow64Process2 != nullptr && isWow64Process2(GetCurrentProcess(), &process, &native)) {
    if (process == IMAGE_FILE_MACHINE_UNKNOWN) {
      if (native == IMAGE_FILE_MACHINE_ARM64 && sizeof(void*) == 8) {
        return "x64 code emulated on ARM64";
      }
      return "natively on " + Machine(native);
    }
    if (native == IMAGE_FILE_MACHINE_ARM64)
      return Machine(process) + " code emulated on ARM64 (WOW64)";
    return "under WOW64 (" + Machine(process) + " on " + Machine(native) + ")";
  }
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) return "under WOW64";
  return "natively";
}

std::string WindowsVersion(std::string* build, std::string* edition) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  auto rtlGetVersion = SystemFunction<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion");
  if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return "unknown";
  *build = std::to_string(info.dwBuildNumber);
  *edition = info.wProductType == VER_NT_WORKSTATION         ? "workstation"
             : info.wProductType == VER_NT_DOMAIN_CONTROLLER ? "server (domain controller)"
                                                             : "server";
  std::string version = std::to_string(info.dwMajorVersion) + "." +
                        std::to_string(info.dwMinorVersion) + "." + *build;
  if (info.szCSDVersion[0] != 0) {
    std::wstring pack(info.szCSDVersion);
    version += " " + std::string(pack.begin(), pack.end());
  }
  return version;
}

std::string Elevated() {
  win32::UniqueHandle token;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) ||
      !GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    return "unknown";
  }
  return elevation.TokenIsElevated != 0 ? "yes" : "no";
}

std::string IntegrityLevel() {
  const DWORD level = IntegrityRid();
  if (level == 0) return "unknown (no integrity levels)";
  if (level >= SECURITY_MANDATORY_SYSTEM_RID) return "system";
  if (level >= SECURITY_MANDATORY_HIGH_RID) return "high";
  if (level >= SECURITY_MANDATORY_MEDIUM_RID) return "medium";
  if (level >= SECURITY_MANDATORY_LOW_RID) return "low";
  return "untrusted";
}

std::string InteractiveDesktop() {
  USEROBJECTFLAGS flags = {};
  DWORD size = 0;
  if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                 &size)) {
    return "unknown";
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0 ? "yes" : "no (a service's window station)";
}

std::string DllPath() {
  HMODULE dll = GetModuleHandleA("TDAPI.dll");
  char path[MAX_PATH * 2] = {};
  if (dll == nullptr || GetModuleFileNameA(dll, path, sizeof path) == 0) return "unknown";
  return path;
}

std::string DllFileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "unknown";
  std::vector<BYTE> data(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      fixed == nullptr) {
    return "unknown";
  }
  char text[64];
  snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", HIWORD(fixed->dwFileVersionMS) & 0xFFFFUL,
           LOWORD(fixed->dwFileVersionMS) & 0xFFFFUL, HIWORD(fixed->dwFileVersionLS) & 0xFFFFUL,
           LOWORD(fixed->dwFileVersionLS) & 0xFFFFUL);
  return text;
}

std::string InterfaceVersion() {
  DWORD version = 0;
  if (TdGetApiVersion(&version) != TD_OK) return "unknown";
  return std::to_string((version >> 16) & 0xFFFF) + "." + std::to_string(version & 0xFFFF);
}

}  // namespace

unsigned long IntegrityRid() {
  win32::UniqueHandle token;
  BYTE buffer[64] = {};
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) ||
      !GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
    return 0;
  }
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer);
  const DWORD count = *GetSidSubAuthorityCount(label->Label.Sid);
  return count == 0 ? 0 : *GetSidSubAuthority(label->Label.Sid, count - 1);
}

std::vector<Fact> PlatformFacts() {
  std::vector<Fact> facts;
  std::string build = "unknown";
  std::string edition = "unknown";
  facts.push_back({"windows_version", WindowsVersion(&build, &edition)});
  facts.push_back({"windows_build", build});
  facts.push_back({"windows_edition", edition});
  auto wineVersion = SystemFunction<WineGetVersionFunction>("ntdll.dll", "wine_get_version");
  facts.push_back({"wine", wineVersion != nullptr ? wineVersion() : "no"});
  facts.push_back({"processor", ProcessorArchitecture()});
  facts.push_back({"process", std::to_string(sizeof(void*) * 8) + "-bit"});
  facts.push_back({"process_runs", ProcessRuns()});
  facts.push_back({"ansi_code_page", std::to_string(GetACP())});
  facts.push_back({"oem_code_page", std::to_string(GetOEMCP())});
  facts.push_back({"integrity_level", IntegrityLevel()});
  facts.push_back({"elevated", Elevated()});
  DWORD session = 0;
  facts.push_back({"session_id", ProcessIdToSessionId(GetCurrentProcessId(), &session)
                                     ? std::to_string(session)
                                     : "unknown"});
  facts.push_back({"interactive_desktop", InteractiveDesktop()});
  const std::string dll = DllPath();
  facts.push_back({"dll_path", dll});
  facts.push_back({"dll_file_version", DllFileVersion(dll)});
  facts.push_back({"interface_version", InterfaceVersion()});
  return facts;
}

}  // namespace selftest

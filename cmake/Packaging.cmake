# What 'cmake --install' lays out and 'cpack' zips, the same for both: README.md (the quick
# start), LICENSE and CHANGELOG.md at the top; bin/ with TDAPI.dll, tdctl.exe and the stand-in
# manager; doc/ with the API reference, the user guide and the guides; debug/ with the DLL's
# debug information;
# examples/ with the examples' sources; include/tdapi.h; lib/ with the
# import libraries, the export definition, the pkg-config file (lib/pkgconfig/tdapi.pc) and
# the CMake package (lib/cmake/tdapi) through which a consumer writes find_package(tdapi).
# The DLL, its debug file, the import libraries and the .def are installed by src/frame, tdctl
# by tools/tdctl, the reference by cmake/Docs.cmake.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/tdapi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)

configure_file(${CMAKE_CURRENT_LIST_DIR}/tdapi.pc.in ${CMAKE_BINARY_DIR}/lib/pkgconfig/tdapi.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lib/pkgconfig/tdapi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
install(PROGRAMS $<TARGET_FILE:standin_manager> DESTINATION ${CMAKE_INSTALL_BINDIR})

# The package as installed, made where no consumer takes it for a package (the build tree's
# own package follows below).
set(TDAPI_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tdapi)
set(_staged ${CMAKE_BINARY_DIR}/CMakeFiles/tdapi-install-package)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tdapiConfig.cmake.in
  ${_staged}/tdapiConfig.cmake
  INSTALL_DESTINATION ${TDAPI_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
# Not architecture-independent: a 64-bit consumer does not take the 32-bit package, and the
# other way round.
write_basic_package_version_file(${_staged}/tdapiConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${_staged}/tdapiConfig.cmake ${_staged}/tdapiConfigVersion.cmake
  DESTINATION ${TDAPI_PACKAGE_DIR})

# The build tree as a package (-Dtdapi_DIR=build/<preset>): the same config, its prefix the
# build directory, which has bin/ and lib/ already and gets a copy of the header in include/.
configure_file(${PROJECT_SOURCE_DIR}/include/tdapi.h ${CMAKE_BINARY_DIR}/include/tdapi.h COPYONLY)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tdapiConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tdapiConfig.cmake
  INSTALL_DESTINATION ${CMAKE_BINARY_DIR}
  INSTALL_PREFIX ${CMAKE_BINARY_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
configure_file(${_staged}/tdapiConfigVersion.cmake ${CMAKE_BINARY_DIR}/tdapiConfigVersion.cmake
  COPYONLY)

# The SDK archive: tdapi-<version>-win32.zip (or -win64; the clang build, whose DLL comes with a
# PDB, -win32-clang), one top directory of the same name.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tdapi)
set(CPACK_PACKAGE_VENDOR "Elmstead Labs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TDAPI.dll: application interface of the Tandrel sync manager")
set(TDAPI_PACKAGE_FILE_NAME tdapi-${PROJECT_VERSION}-win${TDAPI_BITS}${TDAPI_PACKAGE_SUFFIX})
set(CPACK_PACKAGE_FILE_NAME ${TDAPI_PACKAGE_FILE_NAME})

# The zip's README is its quick start, written for the zip's word size and compiler.
if(TDAPI_BITS EQUAL 32)
  set(TDAPI_MSYS2_SHELL MINGW32)
  set(TDAPI_MSVC_PROMPT "x86 Native Tools Command Prompt")
  set(TDAPI_VS_PLATFORM Win32)
  set(TDAPI_LIBGCC_DLL libgcc_s_dw2-1.dll)
  set(TDAPI_WORD_SIZE_NOTE "\n  .NET programs built as AnyCPU and PowerShell run as 64-bit processes on 64-bit Windows:\n  build .NET programs for x86, and use the 32-bit PowerShell.")
  set(TDAPI_DOTNET_PLATFORM x86)
  set(TDAPI_POINTER_BYTES 4)
  set(TDAPI_ANYCPU_NOTE "an AnyCPU program runs as a 64-bit process on 64-bit Windows and fails with")
  set(TDAPI_NSIS_TARGET x86-unicode)
  set(TDAPI_POWERSHELL "the 32-bit PowerShell (`C:\\Windows\\SysWOW64\\WindowsPowerShell\\v1.0\\powershell.exe`")
  set(TDAPI_IS_64 False)
else()
  set(TDAPI_MSYS2_SHELL MINGW64)
  set(TDAPI_MSVC_PROMPT "x64 Native Tools Command Prompt")
  set(TDAPI_VS_PLATFORM x64)
  set(TDAPI_LIBGCC_DLL libgcc_s_seh-1.dll)
  set(TDAPI_WORD_SIZE_NOTE "")
  set(TDAPI_DOTNET_PLATFORM x64)
  set(TDAPI_POINTER_BYTES 8)
  set(TDAPI_ANYCPU_NOTE "an AnyCPU program that prefers 32 bits, or runs on 32-bit Windows, fails with")
  set(TDAPI_NSIS_TARGET amd64-unicode)
  set(TDAPI_POWERSHELL "the 64-bit PowerShell (the default on 64-bit Windows, `C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe`")
  set(TDAPI_IS_64 True)
endif()
if(TDAPI_PDB)
  set(TDAPI_PDB_NOTE "\n- `bin/TDAPI.pdb`: the DLL's symbols and source lines for Visual Studio, WinDbg and other PDB\n  readers.")
else()
  set(TDAPI_PDB_NOTE "")
endif()
# The program it shows is the example's source, from its first #include on.
set(_quick_start ${PROJECT_SOURCE_DIR}/examples/quick_start/quick_start.c)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_quick_start})
file(READ ${_quick_start} TDAPI_QUICK_START)
string(FIND "${TDAPI_QUICK_START}" "#include" _first_include)
string(SUBSTRING "${TDAPI_QUICK_START}" ${_first_include} -1 TDAPI_QUICK_START)
set(TDAPI_SDK_DIR ${CMAKE_BINARY_DIR}/sdk)
configure_file(${PROJECT_SOURCE_DIR}/docs/SDK-README.md ${TDAPI_SDK_DIR}/README.md @ONLY)
install(FILES ${TDAPI_SDK_DIR}/README.md DESTINATION .)
# The user guide, the guides and the examples are written for the zip's word size the same way
# (@TDAPI_TRIPLET@, @TDAPI_PACKAGE_FILE_NAME@, @TDAPI_BITS@, ...), into sdk/doc and
# sdk/examples, from where they are installed and the reference takes the guides as pages. The
# checkout's README.md, for people who work on the library, stays out of the SDK.
file(GLOB TDAPI_SDK_GUIDES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/docs
  ${PROJECT_SOURCE_DIR}/docs/guide/*.md)
foreach(_document README.md ${TDAPI_SDK_GUIDES})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${_document} ${TDAPI_SDK_DIR}/doc/${_document} @ONLY)
endforeach()
install(FILES ${TDAPI_SDK_DIR}/doc/README.md DESTINATION doc)
install(DIRECTORY ${TDAPI_SDK_DIR}/doc/guide/ DESTINATION doc/guide FILES_MATCHING PATTERN "*.md")
set(TDAPI_SDK_EXAMPLES manager_control.c by_ordinal.c install.bat csharp/TdApi.cs
  csharp/TdApiDemo.cs nsis/install.nsi nsis/tdapi.nsh quick_start/quick_start.c
  quick_start/CMakeLists.txt)
foreach(_example IN LISTS TDAPI_SDK_EXAMPLES)
  # A batch file keeps its CR LF line ends, which cmd.exe needs for labels and goto.
  set(_newlines UNIX)
  if(_example MATCHES "\\.bat$")
    set(_newlines CRLF)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/examples/${_example} ${TDAPI_SDK_DIR}/examples/${_example}
    @ONLY NEWLINE_STYLE ${_newlines})
endforeach()
install(DIRECTORY ${TDAPI_SDK_DIR}/examples/ DESTINATION examples)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

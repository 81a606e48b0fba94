# What 'cmake --install' lays out and 'cpack' zips, the same for both: bin/ with TDAPI.dll,
# tdctl.exe and the stand-in manager, include/tdapi.h, lib/ with the two import libraries and
# the CMake package (lib/cmake/tdapi) through which a consumer writes find_package(tdapi).
# The DLL and the import libraries are installed by src/frame, tdctl by tools/tdctl.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/tdapi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(PROGRAMS $<TARGET_FILE:standin_manager> DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TDAPI_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tdapi)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tdapiConfig.cmake.in
  ${CMAKE_BINARY_DIR}/tdapi-config/tdapiConfig.cmake
  INSTALL_DESTINATION ${TDAPI_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
# Not architecture-independent: a 64-bit consumer does not take the 32-bit package, and the
# other way round.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/tdapi-config/tdapiConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/tdapi-config/tdapiConfig.cmake
  ${CMAKE_BINARY_DIR}/tdapi-config/tdapiConfigVersion.cmake
  DESTINATION ${TDAPI_PACKAGE_DIR})

# The SDK archive: tdapi-<version>-win32.zip (or -win64), one top directory of the same name.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tdapi)
set(CPACK_PACKAGE_VENDOR "Elmstead Labs")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TDAPI.dll: application interface of the Tandrel sync manager")
set(TDAPI_PACKAGE_FILE_NAME tdapi-${PROJECT_VERSION}-win${TDAPI_BITS})
set(CPACK_PACKAGE_FILE_NAME ${TDAPI_PACKAGE_FILE_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

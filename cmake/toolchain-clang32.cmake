# Cross build for 32-bit Windows with clang and lld (i686-w64-mingw32): the second compiler of
# the project, beside MinGW-w64's gcc. It uses MinGW-w64's headers, C run time and the
# libstdc++ of its posix thread model (GoogleTest needs std::mutex), which clang does not find
# by itself in the versioned gcc directory: its include and library directories are named
# here, and programs link the thread library (-pthread) statically, as gcc's do.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TDAPI_TRIPLET i686-w64-mingw32)

find_program(TDAPI_CLANG NAMES clang clang-16 clang-15 clang-14 REQUIRED)
find_program(TDAPI_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14 REQUIRED)
set(CMAKE_C_COMPILER ${TDAPI_CLANG})
set(CMAKE_CXX_COMPILER ${TDAPI_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${TDAPI_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${TDAPI_TRIPLET})
set(CMAKE_RC_COMPILER ${TDAPI_TRIPLET}-windres)

# The newest gcc directory of the posix flavour (12-posix on Debian 12).
file(GLOB _gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${TDAPI_TRIPLET}/*-posix)
list(SORT _gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET _gcc_dirs 0 TDAPI_MINGW_GCC_DIR)
if(NOT EXISTS ${TDAPI_MINGW_GCC_DIR}/include/c++)
  message(FATAL_ERROR "clang32: no libstdc++ of MinGW-w64's posix flavour under /usr/lib/gcc/${TDAPI_TRIPLET} "
    "(scripts/setup installs g++-mingw-w64-i686).")
endif()
set(_cxx ${TDAPI_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_FLAGS_INIT
  "-isystem ${_cxx} -isystem ${_cxx}/${TDAPI_TRIPLET} -isystem ${_cxx}/backward")
# What a consumer's compiler needs beside the compiler itself (the SDK's tests build consumers).
# lld 19 links everything: it starts TDAPI.dll's export directory at the DLL's lowest ordinal,
# 2 (lld 14 starts it at 0, lld 16 at 1), and writes the DLL's PDB for Windows debuggers.
find_program(TDAPI_LLD NAMES ld.lld-19 REQUIRED)
set(TDAPI_PDB ON)
set(TDAPI_PACKAGE_SUFFIX -clang)
set(TDAPI_CONSUMER_C_FLAGS --target=${TDAPI_TRIPLET} -fuse-ld=lld --ld-path=${TDAPI_LLD} -L${TDAPI_MINGW_GCC_DIR})
foreach(_kind EXE SHARED MODULE)
  set(CMAKE_${_kind}_LINKER_FLAGS_INIT "-fuse-ld=lld --ld-path=${TDAPI_LLD} -L${TDAPI_MINGW_GCC_DIR} -pthread")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${TDAPI_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

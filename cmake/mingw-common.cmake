# Shared part of the MinGW-w64 toolchain files; TDAPI_TRIPLET names the target.
# The -posix flavour has std::mutex, which GoogleTest needs; programs link -static so that
# no libwinpthread DLL is needed at run time.
foreach(_tool C CXX)
  if(_tool STREQUAL C)
    set(_name gcc)
  else()
    set(_name g++)
  endif()
  find_program(_found ${TDAPI_TRIPLET}-${_name}-posix NAMES ${TDAPI_TRIPLET}-${_name}-posix ${TDAPI_TRIPLET}-${_name})
  set(CMAKE_${_tool}_COMPILER ${_found})
  unset(_found CACHE)
endforeach()
set(CMAKE_RC_COMPILER ${TDAPI_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TDAPI_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

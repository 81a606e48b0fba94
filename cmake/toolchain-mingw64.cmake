# Cross build for 64-bit Windows with MinGW-w64 (x86_64), posix thread model (GoogleTest needs std::mutex); everything links statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TDAPI_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

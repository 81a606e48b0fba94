# Cross build for 32-bit Windows with MinGW-w64 (i686), posix thread model (GoogleTest needs std::mutex); everything links statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TDAPI_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

// <process.h> for the native sanitizer build: a thread that runs its routine to the end when
// it is begun (see tests/native/shim/shim.h).
#pragma once

#include <cstdint>

extern "C" {
std::uintptr_t _beginthreadex(void* security, unsigned stack, unsigned (*start)(void*),
                              void* argument, unsigned flags, unsigned* id);
}

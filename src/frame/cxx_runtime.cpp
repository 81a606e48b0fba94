// The DLL carries no C++ run-time library: it uses neither exceptions nor RTTI, and the few
// objects it allocates come from the C run-time heap (msvcrt). These replace the global
// allocation functions that would otherwise pull in libstdc++.
#include <cstddef>
#include <cstdlib>

void* operator new(std::size_t size) { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size) { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

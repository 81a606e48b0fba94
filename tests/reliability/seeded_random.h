// A small generator whose sequence depends only on its seed, on every compiler and run-time, so
// that a failing run can be repeated exactly: set TDAPI_FUZZ_SEED to the seed it printed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace reliability {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}

  // SplitMix64.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1; n above 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // lo to hi, both included.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
  }
  bool Percent(uint32_t p) { return Below(100) < p; }
  template <class T, size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(N)];
  }

 private:
  uint64_t state_;
};

// The seed of a run: TDAPI_FUZZ_SEED when set, else the fixed default, so that every run of the
// suite repeats the same cases unless asked otherwise. Printed, so that a failure can be rerun.
inline uint64_t FuzzSeed(const char* what, uint64_t fallback) {
  uint64_t seed = fallback;
  if (const char* text = getenv("TDAPI_FUZZ_SEED")) seed = strtoull(text, nullptr, 0);
  printf("[ seed     ] %s: TDAPI_FUZZ_SEED=0x%llX\n", what, static_cast<unsigned long long>(seed));
  return seed;
}

}  // namespace reliability

// The switch of a platform seam, checked the same way for every subsystem: a table put in
// place is the one in use, and handing null back puts the system's table in place again,
// whatever was there. The table in use before is put back afterwards.
#pragma once

#include <gtest/gtest.h>

namespace test_support {

// current gives the table in use, replace puts one in place and returns the one it replaced.
// Returns the system's table, for the caller to compare with the subsystem's own name for it.
template <typename Calls>
const Calls* CheckSeamSwitch(const Calls& (*current)(), const Calls* (*replace)(const Calls*)) {
  const Calls* before = replace(nullptr);
  const Calls* system = &current();
  const Calls other = *system;
  EXPECT_EQ(replace(&other), system);
  EXPECT_EQ(&current(), &other);
  EXPECT_EQ(replace(nullptr), &other);
  EXPECT_EQ(&current(), system);
  replace(before);
  return system;
}

}  // namespace test_support

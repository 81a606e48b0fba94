// The switch of a subsystem's platform seam: the table of the few platform calls the subsystem
// makes, which is the system's own unless a test has put another in its place. One switch per
// table, at namespace scope; its constructor is constexpr, so it is set before any code runs.
#pragma once

template <typename Calls>
class PlatformSeam {
 public:
  constexpr explicit PlatformSeam(const Calls& system) : system_(&system), current_(&system) {}
  PlatformSeam(const PlatformSeam&) = delete;
  PlatformSeam& operator=(const PlatformSeam&) = delete;

  const Calls& Current() const { return *current_; }
  const Calls& System() const { return *system_; }

  // Puts calls in place (null: the system's again) and returns the table it replaces, so that
  // a test can put that one back.
  const Calls* Replace(const Calls* calls) {
    const Calls* previous = current_;
    current_ = calls != nullptr ? calls : system_;
    return previous;
  }

 private:
  const Calls* system_;
  const Calls* current_;
};

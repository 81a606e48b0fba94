// Where the manager's installation records its program, and how much of it a start reads.
#pragma once

#include "manager_names.h"

namespace process_control {

// The program path: this value of this section, per user first, then machine-wide.
using manager_names::kCoreSection;
using manager_names::kManagerPathValue;

// The room the path is read into, terminator included; a longer path is a read failure.
constexpr int kPathBufferSize = 512;

}  // namespace process_control

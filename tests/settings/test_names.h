// The names the settings tests share. Each test file keeps its cases in namespace settings_test,
// where these and the registry's states (stored_value.h) are seen without their homes.
#pragma once

#include "known_names.h"
#include "registry_double.h"
#include "stored_value.h"

namespace settings_test {

// The store codes as the tests know them, apart from the library's.
using known::kStoreBadSection;
using known::kStoreBadValueName;
using known::kStoreBufferSize;
using known::kStoreFailed;
using known::kStoreNullPointer;
using known::kStoreOk;
using known::kStoreWrongType;

using Call = test_support::RegistryCall;
using test_support::RegistryDouble;

}  // namespace settings_test

#include <gtest/gtest.h>

#include "failure.h"

namespace test_support {

void ReportFailure(const std::string& message) { ADD_FAILURE() << message; }

}  // namespace test_support

// How the code shared by both test builds (the seam doubles, the text model) reports what it
// finds wrong. Each build defines it once: the tests under Wine as a GoogleTest failure after
// which the test goes on (gtest_failure.cpp), the native fuzz targets as a finding that ends the
// run and keeps its input.
#pragma once

#include <string>

namespace test_support {

void ReportFailure(const std::string& message);

}  // namespace test_support

// A failure that the shared doubles or the text model find is a finding of the target.
#include "failure.h"
#include "fuzz_support.h"

namespace test_support {

void ReportFailure(const std::string& message) { fuzz::Finding("%s", message.c_str()); }

}  // namespace test_support

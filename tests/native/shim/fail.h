// How a stand-in reports a misuse of a Windows call that the platform would not catch at once
// (a handle that is not live, a locked block freed): a message and the end of the run, so that
// the fuzzer keeps the input, as it does for a sanitizer's report.
#pragma once

namespace shim {

[[noreturn]] void Misuse(const char* call, const char* what);

}  // namespace shim

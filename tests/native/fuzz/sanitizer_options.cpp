// The sanitizers' settings of every fuzz target, so that a run needs no environment. The C
// library's formatter is given formats that AddressSanitizer's own reading of formats does not
// follow (conversions it does not know, lead bytes), so that reading is off; the formatter is
// compiled with the sanitizers all the same.
extern "C" const char* __asan_default_options() { return "check_printf=0:detect_leaks=1"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

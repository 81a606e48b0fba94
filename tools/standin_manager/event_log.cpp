/*
 * Formats window messages as text lines and writes each line to an optional record file and to
 * stdout. Open comes before the first Write; without it, lines go to stdout alone.
 */
#include "event_log.h"

namespace standin {
namespace {

std::string Hex(unsigned long long value) {
  static const char kDigits[] = "0123456789ABCDEF";
  char reversed[sizeof value * 2];
  int n = 0;
  // The body runs once even for zero, so 0 gives "0x0".
  do {
    reversed[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string text = "0x";
  while (n > 0) text += reversed[--n];
  return text;
}

}  // namespace

EventLog::~EventLog() {
  if (record_ != nullptr) fclose(record_);
}

bool EventLog::Open(const std::string& recordPath, bool quiet) {
  quiet_ = quiet;
  if (recordPath.empty()) return true;
  record_ = fopen(recordPath.c_str(), "a");
  return record_ != nullptr;
}

void EventLog::Write(const std::string& line) {
  if (record_ != nullptr) {
    fputs(line.c_str(), record_);
    fputc('\n', record_);
    fflush(record_);
  }
  if (!quiet_) {
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
  }
}

std::string MessageEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  // Going through ULONG_PTR keeps a negative lParam at pointer width: -1 reads 0xFFFFFFFF on a
  // 32-bit build.
  return "msg " + Hex(message) + " " + Hex(wParam) + " " + Hex(static_cast<ULONG_PTR>(lParam));
}

}  // namespace standin

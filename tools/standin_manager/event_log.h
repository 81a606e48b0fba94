// Where the stand-in reports what happens to it: one line per event, on stdout unless quiet
// and appended to the record file if there is one. Every line is flushed at once, so that a
// test reading the record right after a synchronous send already sees it.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace standin {

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Opens the record for appending (no record when path is empty). False if it cannot be opened.
  bool Open(const std::string& recordPath, bool quiet);

  void Write(const std::string& line);

 private:
  FILE* record_ = nullptr;
  bool quiet_ = false;
};

// "msg 0x<message> 0x<wParam> 0x<lParam>": unsigned hex, upper case, no leading zeros, the
// pointer-sized parameters in full (so a 32-bit value that reached a 64-bit build zero-extended
// reads the same as on a 32-bit build).
std::string MessageEvent(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace standin

// What a command prints on stdout, in the format chosen with --format: for people (text: value
// lines, then the result line), or for programs (kv: one key=value line per item; json: one
// object on one line). --quiet prints nothing. The exit code is returned in every case. Also
// here: what tdctl prints for a result code of TDAPI.dll and the exit code it turns into, and
// how a stored text is written so that it cannot pass for tdctl's own lines.
#pragma once

#include <windows.h>

#include <string>

#include "tdapi.h"

namespace tdctl {

// ---- Result codes and exit codes.

// Exit codes besides 0 (TD_OK) and 1 to 10 (the failure codes 0x10000001 to 0x1000000A, by
// their low number): a result outside the table, which only the manager's own reply to
// refresh-conduits can be; the --timeout bound reached (a call that did not finish, or a wait
// that did not reach its state); a stored manager path that stands in the way of a start
// (status); and a command line that was refused before the library was called.
constexpr int kExitOtherResult = 11;
constexpr int kExitTimeout = 12;
constexpr int kExitStartBlocked = 13;
constexpr int kExitUsage = 64;

struct ResultCode {
  TDRESULT code;
  const char* name;
  const char* meaning;
};

// TD_OK first, then the failures in the order of their values.
extern const ResultCode kResultCodes[11];

// The row of a code; null for a value outside the table.
const ResultCode* FindResultCode(TDRESULT code);

// "TD_OK (0x00000000): success", "TDERR_NOT_RUNNING (0x10000001): ...", or for a value outside
// the table "0x00000005: not a result code of TDAPI.dll".
std::string ResultLine(TDRESULT code);

int ExitCodeFor(TDRESULT code);

// "0x%08X": how tdctl writes every 32-bit value.
std::string Hex32(unsigned long value);

// ---- Stored texts.

// tdctl's texts are in the ANSI code page, as the library's are; where a text has to be
// compared with the registry's wide text, or written as JSON's \uXXXX, it goes through UTF-16.
std::wstring AnsiToWide(const std::string& text);

// A stored text (a program path, what a start would make of it) can hold any byte; one that
// could break a line, start a terminal's control sequence or lose its edges is written in quotes
// with backslash escapes, so that what is printed cannot pass for tdctl's own lines and can be
// turned back into the stored bytes.
enum class Escaping {
  kText,  // for people: characters of the ANSI code page stay as they are
  kKv,    // for programs: ASCII only, whatever decoding the reader applies
};

// The value as it stands in the output. A plain value stands as it is stored; any other is
// written in double quotes, with \\ for a backslash, \" for a double quote, \t \n \r, and \xHH
// (two upper-case hex digits) for any other byte below 0x20, for 0x7F, and for a byte of 0x80 or
// more: in kv every such byte, in text one that is no character of the ANSI code page or is a
// C1 control character there (a double-byte character is kept whole). A value is plain when it
// holds none of these bytes, does not begin with a double quote, and neither begins nor ends
// with a space.
std::string Escaped(const std::string& value, Escaping escaping);

// JSON's text for an ANSI string: quoted, with every character outside printable ASCII
// written as \uXXXX (the ANSI code page's character, through UTF-16).
std::string JsonString(const std::string& text);

// ---- The output of a command.

enum class Format { kText, kKv, kJson };

void SetOutput(Format format, bool quiet);
Format OutputFormat();
bool OutputQuiet();

// A value as a program reads it: a number, a text or a flag (kv: 1 or 0; json: true or false).
class Field {
 public:
  static Field Number(unsigned long long number);
  static Field Text(const std::string& text);
  static Field Flag(bool flag);

  std::string Kv() const;
  std::string Json() const;

 private:
  enum class Kind { kNumber, kText, kFlag };
  Field(Kind kind, unsigned long long number, const std::string& text)
      : kind_(kind), number_(number), text_(text) {}
  Kind kind_;
  unsigned long long number_;
  std::string text_;
};

// For people only: "label: text".
void PrintValue(const char* label, const std::string& text);
// For programs only: one key.
void PrintField(const char* key, const Field& value);
// Both: "label: text" for people, key and value for programs.
void PrintItem(const char* key, const char* label, const std::string& text, const Field& value);

// Prints the library's result (text: the result line; kv and json: result and code) and ends
// the output. Returns the exit code.
int Report(TDRESULT result);

// Ends the output of a command whose outcome is no single result: kv and json get the exit
// code as the key "exit", and json's object is closed. Returns exitCode.
int Finish(int exitCode);

// Writes out everything held back, so that nothing is lost when tdctl ends itself.
void FlushOutput();

}  // namespace tdctl

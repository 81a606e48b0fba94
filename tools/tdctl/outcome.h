// What a command prints on stdout, in the format chosen with --format: for people (text: value
// lines, then the result line), or for programs (kv: one key=value line per item; json: one
// object on one line). --quiet prints nothing. The exit code is returned in every case.
#pragma once

#include <string>

#include "tdapi.h"

namespace tdctl {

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

// JSON's text for an ANSI string: quoted, with every character outside printable ASCII
// written as \uXXXX (the ANSI code page's character, through UTF-16).
std::string JsonString(const std::string& text);

}  // namespace tdctl

/*
 * Turns what a command reports into text lines, kv lines or one json object, all steered by a
 * single shared state. SetOutput has to come before the first value, because text and kv lines are
 * printed as they arrive. Json members are collected instead and printed by Finish, so a command
 * that never gets there prints no object. Report writes a library result and then calls Finish
 * itself; fields belong before either call.
 */
#include "outcome.h"

#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "ansi_text.h"
#include "escaped_text.h"
#include "result_codes.h"

namespace tdctl {
namespace {

struct OutputState {
  Format format = Format::kText;
  bool quiet = false;
  // json: the object's members so far, printed as one object when the command ends.
  std::vector<std::pair<std::string, std::string>> members;
  // Set by Finish, so that a second call neither repeats "exit" nor prints the object again.
  bool finished = false;
};

OutputState& State() {
  static OutputState state;
  return state;
}

// What the result's key says: the code's name, or OTHER for a value outside the table (only
// the manager's reply to refresh-conduits can be one).
std::string ResultName(TDRESULT result) {
  const ResultCode* row = FindResultCode(result);
  return row != nullptr ? row->name : "OTHER";
}

}  // namespace

void SetOutput(Format format, bool quiet) {
  State().format = format;
  State().quiet = quiet;
}

Format OutputFormat() { return State().format; }
bool OutputQuiet() { return State().quiet; }

Field Field::Number(unsigned long long number) { return Field(Kind::kNumber, number, ""); }
Field Field::Text(const std::string& text) { return Field(Kind::kText, 0, text); }
// Stored as 1 or 0 so that Kv can print it like a number; only Json tells the two kinds apart.
Field Field::Flag(bool flag) { return Field(Kind::kFlag, flag ? 1 : 0, ""); }

std::string Field::Kv() const {
  switch (kind_) {
    case Kind::kNumber:
    case Kind::kFlag: return std::to_string(number_);
    case Kind::kText: break;
  }
  // One line per key, in ASCII: a stored text must not start a false key for any reader.
  return Escaped(text_, Escaping::kKv);
}

std::string Field::Json() const {
  switch (kind_) {
    case Kind::kNumber: return std::to_string(number_);
    case Kind::kFlag: return number_ != 0 ? "true" : "false";
    case Kind::kText: break;
  }
  return JsonString(text_);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (wchar_t unit : AnsiToWide(text)) {
    unsigned c = static_cast<unsigned>(unit) & 0xFFFFu;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    }
  }
  return out + "\"";
}

// Prints the text as given: a stored text has to be passed through Escaped by the caller.
void PrintValue(const char* label, const std::string& text) {
  if (State().quiet || State().format != Format::kText) return;
  printf("%s: %s\n", label, text.c_str());
}

void PrintField(const char* key, const Field& value) {
  OutputState& state = State();
  if (state.quiet) return;
  if (state.format == Format::kKv) printf("%s=%s\n", key, value.Kv().c_str());
  if (state.format == Format::kJson) state.members.emplace_back(key, value.Json());
}

void PrintItem(const char* key, const char* label, const std::string& text, const Field& value) {
  PrintValue(label, text);
  PrintField(key, value);
}

int Report(TDRESULT result) {
  if (!State().quiet && State().format == Format::kText) printf("%s\n", ResultLine(result).c_str());
  PrintField("result", Field::Text(ResultName(result)));
  // Passed as text, so json quotes it. For TDERR_NOT_RUNNING kv reads result=TDERR_NOT_RUNNING,
  // code=0x10000001, exit=1.
  PrintField("code", Field::Text(Hex32(result)));
  return Finish(ExitCodeFor(result));
}

int Finish(int exitCode) {
  OutputState& state = State();
  if (state.finished) return exitCode;
  // Must come before the object is built below, or json would lack "exit".
  PrintField("exit", Field::Number(static_cast<unsigned long long>(exitCode)));
  state.finished = true;
  if (!state.quiet && state.format == Format::kJson) {
    std::string object = "{";
    for (size_t i = 0; i < state.members.size(); ++i) {
      if (i != 0) object += ",";
      // Only the key is quoted here: the value is already JSON from Field::Json, and quoting it
      // again would turn true into "true".
      object += JsonString(state.members[i].first) + ":" + state.members[i].second;
    }
    printf("%s}\n", object.c_str());
  }
  return exitCode;
}

void FlushOutput() {
  fflush(stdout);
  fflush(stderr);
}

}  // namespace tdctl

#include "output.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace tdctl {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The bytes of value that form its character at i, as text keeps them: 2 for a double-byte
// character of the ANSI code page, 1 for a character of one byte, 0 for a byte that needs its
// \xHH (a control, a byte the code page does not map, or a C1 control character, which a
// terminal takes as the start of a control sequence).
size_t KeptLength(const std::string& value, size_t i) {
  unsigned char c = static_cast<unsigned char>(value[i]);
  if (c < 0x80) return IsControl(c) ? 0 : 1;
  wchar_t wide[2];
  if (IsDBCSLeadByte(c) && i + 1 < value.size() &&
      !IsControl(static_cast<unsigned char>(value[i + 1]))) {
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, value.data() + i, 2, wide, 2) == 1 ? 2
                                                                                                : 0;
  }
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, value.data() + i, 1, wide, 2) != 1) {
    return 0;
  }
  return wide[0] >= 0x80 && wide[0] <= 0x9F ? 0 : 1;
}

size_t Kept(const std::string& value, size_t i, Escaping escaping) {
  unsigned char c = static_cast<unsigned char>(value[i]);
  if (escaping == Escaping::kKv) return c < 0x80 && !IsControl(c) ? 1 : 0;
  return KeptLength(value, i);
}

bool IsPlain(const std::string& value, Escaping escaping) {
  if (value.empty()) return true;
  if (value.front() == '"' || value.front() == ' ' || value.back() == ' ') return false;
  for (size_t i = 0; i < value.size();) {
    size_t kept = Kept(value, i, escaping);
    if (kept == 0) return false;
    i += kept;
  }
  return true;
}

struct OutputState {
  Format format = Format::kText;
  bool quiet = false;
  // json: the object's members so far, printed as one object when the command ends.
  std::vector<std::pair<std::string, std::string>> members;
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

const ResultCode kResultCodes[11] = {
    {TD_OK, "TD_OK", "success"},
    {TDERR_NOT_RUNNING, "TDERR_NOT_RUNNING", "the sync manager's window does not exist"},
    {TDERR_BAD_TYPE, "TDERR_BAD_TYPE", "the transport type is outside 0 to 4"},
    {TDERR_NOT_CONFIRMED, "TDERR_NOT_CONFIRMED",
     "the manager did not acknowledge the request, or a setting read back differs"},
    {TDERR_SETTING_WRITE, "TDERR_SETTING_WRITE", "writing a setting to the registry failed"},
    {TDERR_BAD_APP_STATUS, "TDERR_BAD_APP_STATUS",
     "the application-status request is outside 0 to 2"},
    {TDERR_STOP_FAILED, "TDERR_STOP_FAILED",
     "the manager refused to quit or its window did not go away in time"},
    {TDERR_PATH_READ, "TDERR_PATH_READ",
     "the manager's executable path could not be read from the registry"},
    {TDERR_LAUNCH_FAILED, "TDERR_LAUNCH_FAILED",
     "the manager could not be started, or its window did not appear in time"},
    {TDERR_BAD_COMM_STATUS, "TDERR_BAD_COMM_STATUS", "the transport status is neither 0 nor 1"},
    {TDERR_NULL_POINTER, "TDERR_NULL_POINTER", "a pointer for a result is null"},
};

const ResultCode* FindResultCode(TDRESULT code) {
  for (const ResultCode& row : kResultCodes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

std::string Hex32(unsigned long value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lX", value & 0xFFFFFFFFUL);
  return text;
}

std::string ResultLine(TDRESULT code) {
  const ResultCode* row = FindResultCode(code);
  if (row == nullptr) return Hex32(code) + ": not a result code of TDAPI.dll";
  return std::string(row->name) + " (" + Hex32(code) + "): " + row->meaning;
}

int ExitCodeFor(TDRESULT code) {
  if (FindResultCode(code) == nullptr) return kExitOtherResult;
  // The failure codes are 0x10000001 to 0x1000000A; their low number is the exit code.
  return static_cast<int>(code & 0xFF);
}

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Escaped(const std::string& value, Escaping escaping) {
  if (IsPlain(value, escaping)) return value;
  std::string out = "\"";
  for (size_t i = 0; i < value.size();) {
    char c = value[i];
    size_t kept = Kept(value, i, escaping);
    if (kept == 2) {
      // The second byte of a double-byte character may be a backslash: it is part of the
      // character, not an escape.
      out.append(value, i, 2);
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (kept == 1) {
      out += c;
    } else {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      out += escape;
    }
    i += kept == 2 ? 2 : 1;
  }
  return out + "\"";
}

void SetOutput(Format format, bool quiet) {
  State().format = format;
  State().quiet = quiet;
}

Format OutputFormat() { return State().format; }
bool OutputQuiet() { return State().quiet; }

Field Field::Number(unsigned long long number) { return Field(Kind::kNumber, number, ""); }
Field Field::Text(const std::string& text) { return Field(Kind::kText, 0, text); }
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
  PrintField("code", Field::Text(Hex32(result)));
  return Finish(ExitCodeFor(result));
}

int Finish(int exitCode) {
  OutputState& state = State();
  if (state.finished) return exitCode;
  PrintField("exit", Field::Number(static_cast<unsigned long long>(exitCode)));
  state.finished = true;
  if (!state.quiet && state.format == Format::kJson) {
    std::string object = "{";
    for (size_t i = 0; i < state.members.size(); ++i) {
      if (i != 0) object += ",";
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

#include "global_options.h"

#include "words.h"

namespace tdctl {
namespace {

// "--name=value" or "--name value": true when arguments[*i] is the option; *i then points at
// its last word. *value is empty and *missing true when the value is missing.
bool TakeValue(const Arguments& arguments, size_t* i, const char* name, std::string* value,
               bool* missing) {
  const std::string& argument = arguments[*i];
  std::string prefix = std::string(name) + "=";
  *missing = false;
  if (argument.compare(0, prefix.size(), prefix) == 0) {
    *value = argument.substr(prefix.size());
    return true;
  }
  if (argument != name) return false;
  if (*i + 1 == arguments.size()) {
    *missing = true;
    return true;
  }
  *value = arguments[++*i];
  return true;
}

bool ParseSeconds(const std::string& text, DWORD* seconds) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > kMaxTimeoutSeconds) return false;
  *seconds = static_cast<DWORD>(value);
  return true;
}

bool ParseFormat(const std::string& text, Format* format) {
  if (IsWord(text, "text")) *format = Format::kText;
  else if (IsWord(text, "kv")) *format = Format::kKv;
  else if (IsWord(text, "json")) *format = Format::kJson;
  else return false;
  return true;
}

}  // namespace

bool TakeGlobalOptions(Arguments* arguments, GlobalOptions* options, std::string* error) {
  Arguments rest;
  bool timeoutGiven = false;
  for (size_t i = 0; i < arguments->size(); ++i) {
    const std::string& argument = (*arguments)[i];
    std::string value;
    bool missing = false;
    if (TakeValue(*arguments, &i, "--timeout", &value, &missing)) {
      if (missing) {
        *error = "missing value after --timeout";
        return false;
      }
      // Two bounds are one too many: a script that adds its own to a given one must not get
      // whichever comes last.
      if (timeoutGiven) {
        *error = "--timeout given twice";
        return false;
      }
      timeoutGiven = true;
      if (!ParseSeconds(value, &options->timeoutSeconds)) {
        *error = "bad value '" + value + "' for --timeout: give whole seconds, 1 to " +
                 std::to_string(kMaxTimeoutSeconds);
        return false;
      }
    } else if (TakeValue(*arguments, &i, "--format", &value, &missing)) {
      if (missing) {
        *error = "missing value after --format";
        return false;
      }
      if (!ParseFormat(value, &options->format)) {
        *error = "bad value '" + value + "' for --format: give text, kv or json";
        return false;
      }
    } else if (argument == "--quiet") {
      options->quiet = true;
    } else if (argument == "--version") {
      options->version = true;
    } else {
      rest.push_back(argument);
    }
  }
  *arguments = rest;
  return true;
}

}  // namespace tdctl

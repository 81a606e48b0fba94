// The options that apply to every command, given before or after it: --timeout=SECONDS,
// --format=text|kv|json, --quiet; and --version, which stands instead of a command.
#pragma once

#include <windows.h>

#include <string>

#include "commands.h"
#include "outcome.h"

namespace tdctl {

struct GlobalOptions {
  DWORD timeoutSeconds = 0;  // 0: no bound
  Format format = Format::kText;
  bool quiet = false;
  bool version = false;
};

// Takes the global options out of arguments, leaving the command and its own arguments.
// False with a message in *error for a bad value.
bool TakeGlobalOptions(Arguments* arguments, GlobalOptions* options, std::string* error);

// The longest --timeout: its milliseconds must stay below the wait services' INFINITE.
constexpr DWORD kMaxTimeoutSeconds = 2000000;

}  // namespace tdctl

// tdctl's command lines: the words (commands, transports, on and off, dialogs, states, formats),
// taken in any case because batch users type STOP; the 32-bit values; the options of every
// command; the launch options of start and restart; and the transports by tdctl's names. Every
// option is read by the tools' one option taker (common/option_taker.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "manager_names.h"
#include "output.h"

namespace tdctl {

using Arguments = std::vector<std::string>;

// True when word is name, ASCII letters compared without regard to case. Only ASCII letters
// are folded, so that no byte of a double-byte character is taken for a letter.
bool IsWord(const std::string& word, const char* name);

// --help, -h or /?: help instead of the command, wherever it stands.
bool IsHelpWord(const std::string& word);

// Decimal ("42") or hexadecimal with 0x ("0x2A"): digits only, no sign, no spaces, at most
// 0xFFFFFFFF. False for anything else, so that a typo never reaches the library as a value.
bool ParseValue32(const std::string& text, DWORD* value);

// What the usage error says about the values that ParseValue32 takes.
constexpr char kValueRange[] = "give 0 to 4294967295, or 0x0 to 0xFFFFFFFF";

// ---- The options of every command, given before or after it: --timeout=SECONDS,
// --format=text|kv|json, --quiet; and --version, which stands instead of a command.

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

// ---- The launch options of start and restart: one per switch of the manager's command line
// (manager_names::kLaunchSwitches), named for it (--d adds -d), and --flags N for raw bits.

// The launch flags that arguments ask for; false with a message in *error for a word that is no
// launch option or a bad value.
bool TakeLaunchOptions(const Arguments& arguments, DWORD* flags, std::string* error);

// The launch options, one per line, and the order of the switches on the manager's command
// line, for the help of start and restart.
std::string LaunchOptionsHelp();

// ---- The transports: the rows of manager_names::kTransports by tdctl's names for them.

// local, modem, network, infrared or usb.
const char* TransportName(const manager_names::Transport& transport);

// The row of a name, in any case; null for none.
const manager_names::Transport* FindTransport(const std::string& name);

}  // namespace tdctl

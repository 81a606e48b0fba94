#include "standin_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/option_taker.h"
#include "event_log.h"

namespace standin {
namespace {

// TakeOption puts its own "--" before a name, so this prefix has to stay equal to that one.
constexpr char kOptionPrefix[] = "--";
// PrintUsage spells this prefix out in its text, so a change here needs one there too.
constexpr char kEnvironmentPrefix[] = "TDSTANDIN_";

// Decimal or 0x-hex, no sign, no trailing characters, at most max.
bool ParseNumber(const std::string& text, unsigned long long max, unsigned long long* value) {
  const char* digits = text.c_str();
  int base = 10;
  // "0x" alone has no digit after it and stays decimal, where the 'x' left over refuses it. Base
  // 10 is explicit, so "010" is ten and not octal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits += 2;
    base = 16;
  }
  // strtoull would skip leading white space and take a sign, turning "-1" into a huge value, so
  // the first character must already be a digit. A hex letter in decimal text passes here but
  // stops strtoull at once, and *end refuses it.
  if (*digits == '\0' || !isxdigit(static_cast<unsigned char>(*digits))) return false;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // refuse a good number. The check matters where max is the largest 64-bit value, because an
  // overflowing text returns just that.
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = strtoull(digits, &end, base);
  if (errno != 0 || *end != '\0' || parsed > max) return false;
  *value = parsed;
  return true;
}

bool ParseReply(const std::string& text, LRESULT* reply) {
  unsigned long long value;
  // The limit is the pointer width of the build. 0xFFFFFFFF becomes the reply -1 on a 32-bit build
  // and stays 4294967295 on a 64-bit one.
  if (!ParseNumber(text, static_cast<ULONG_PTR>(-1), &value)) return false;
  *reply = static_cast<LRESULT>(static_cast<ULONG_PTR>(value));
  return true;
}

bool ParseDelay(const std::string& text, DWORD* delay) {
  unsigned long long value;
  // INFINITE is no delay a timer can take.
  if (!ParseNumber(text, 0x7FFFFFFF, &value)) return false;
  *delay = static_cast<DWORD>(value);
  return true;
}

// Words are matched exactly, case included; any other word leaves *quit untouched and is reported
// as a bad value.
bool ParseQuit(const std::string& text, QuitBehaviour* quit) {
  if (text == "agree") *quit = QuitBehaviour::kAgree;
  else if (text == "refuse") *quit = QuitBehaviour::kRefuse;
  else if (text == "linger") *quit = QuitBehaviour::kLinger;
  else return false;
  return true;
}

bool ParseMenu(const std::string& text, MenuBehaviour* menu) {
  if (text == "toggle") *menu = MenuBehaviour::kToggle;
  else if (text == "ignore") *menu = MenuBehaviour::kIgnore;
  else return false;
  return true;
}

// A flag: present without a value, or with 1 / 0.
bool ParseFlag(const std::string& text, bool hasValue, bool* flag) {
  // A bare "--hang" switches on, while "--hang=" has a value that is empty and is refused.
  // Environment values arrive with hasValue true, so there only 1 and 0 are accepted.
  if (!hasValue || text == "1") *flag = true;
  else if (text == "0") *flag = false;
  else return false;
  return true;
}

bool ParsePath(const std::string& text, std::string* path) {
  // EventLog::Open takes an empty path as no record at all, so "--record=" is refused here instead
  // of quietly recording nothing.
  if (text.empty()) return false;
  *path = text;
  return true;
}

// One option: its name, what it takes, how its value applies (hasValue is false for a bare
// "--name") and its lines of --help. The settings come from the environment as well; --help and
// --names do not.
struct Setting {
  const char* name;
  tool_options::Takes takes;
  bool (*apply)(const std::string& value, bool hasValue, Options* options);
  bool fromEnvironment;
  const char* syntax;  // what follows the name in the help: "=N", or nothing for a flag
  // Lines apart by '\n'; "{request}" stands for the request the option answers, "{ack}" for
  // the acknowledgement, so that the help never repeats a number of the window protocol.
  const char* help;
  UINT request;
};

// A value read into one member by Parse.
template <typename T, T Options::*member, bool (*Parse)(const std::string&, T*)>
bool ApplyValue(const std::string& value, bool hasValue, Options* options) {
  // A kValue option at the end of the command line arrives without a value. "--quit" as the last
  // word therefore fails here and gives "bad value for --quit: ''".
  return hasValue && Parse(value, &(options->*member));
}

// A flag (see ParseFlag).
template <bool Options::*member>
bool ApplyFlag(const std::string& value, bool hasValue, Options* options) {
  return ParseFlag(value, hasValue, &(options->*member));
}

template <typename T, T Options::*member, bool (*Parse)(const std::string&, T*)>
constexpr Setting Valued(const char* name, const char* syntax, const char* help, UINT request = 0) {
  return {name,   tool_options::Takes::kValue, ApplyValue<T, member, Parse>, true, syntax, help,
          request};
}

template <bool Options::*member>
constexpr Setting Flag(const char* name, const char* help) {
  return {name, tool_options::Takes::kMaybeValue, ApplyFlag<member>, true, "", help, 0};
}

// --exit-before-window=N: the exit code, and that the stand-in exits.
bool ApplyExitBeforeWindow(const std::string& value, bool hasValue, Options* options) {
  unsigned long long code;
  if (!hasValue || !ParseNumber(value, 0xFFFFFFFF, &code)) return false;
  options->exitBeforeWindow = true;
  options->exitCode = static_cast<DWORD>(code);
  return true;
}

// A request to print something instead of running; a value given with it is ignored.
template <bool Options::*member>
bool ApplyRequest(const std::string&, bool, Options* options) {
  // The value is not looked at, so "--help=0" asks for help as well.
  options->*member = true;
  return true;
}

template <bool Options::*member>
constexpr Setting Request(const char* name, const char* help) {
  return {name, tool_options::Takes::kMaybeValue, ApplyRequest<member>, false, "", help, 0};
}

// In the order of --help.
const Setting kSettings[] = {
    Valued<LRESULT, &Options::checkReply, ParseReply>(
        "check-reply", "=N", "reply to request {request}, check API status (default {ack})",
        manager_names::kCheckApiStatus),
    Valued<QuitBehaviour, &Options::quit, ParseQuit>(
        "quit", "=agree|refuse|linger",
        "request {request}: agree = reply {ack}, close the window after\n"
        "the quit delay and exit; refuse = reply 0 and stay;\n"
        "linger = reply {ack} and keep the window (default agree)",
        manager_names::kQuit),
    Valued<DWORD, &Options::quitDelay, ParseDelay>(
        "quit-delay", "=MS", "delay before the window closes on an agreed quit (default 0)"),
    Valued<DWORD, &Options::windowDelay, ParseDelay>(
        "window-delay", "=MS", "delay before the window is created (default 0)"),
    Valued<LRESULT, &Options::syncReply, ParseReply>(
        "sync-reply", "=N", "reply to request {request}, synchronisation status (default 0)",
        manager_names::kGetSyncStatus),
    Valued<LRESULT, &Options::refreshReply, ParseReply>(
        "refresh-reply", "=N",
        "reply to request {request}, refresh conduit information (default 0)",
        manager_names::kRefreshConduitInfo),
    Valued<DWORD, &Options::replyDelay, ParseDelay>(
        "reply-delay", "=MS", "delay before each request is answered (default 0)"),
    Valued<DWORD, &Options::busyReply, ParseDelay>(
        "busy-reply", "=MS",
        "hold each request for MS before answering it, taking other\n"
        "messages meanwhile, as a dialog shown from inside a\n"
        "request does (default 0)"),
    Flag<&Options::hang>("hang",
                         "create the window, then never take a message: every send\n"
                         "to it blocks until the sender gives up or the stand-in is\n"
                         "ended"),
    Flag<&Options::broadcastBeforeWindow>(
        "broadcast-before-window",
        "send a message to every top-level window before creating\n"
        "the window; it returns once each has taken it"),
    Flag<&Options::broadcastBeforeClose>("broadcast-before-close",
                                         "on an agreed quit, after the reply, send such a message\n"
                                         "to every top-level window before the window closes"),
    {"exit-before-window", tool_options::Takes::kValue, ApplyExitBeforeWindow, true, "=N",
     "after the window delay, exit with code N without a window", 0},
    Flag<&Options::crashBeforeWindow>("crash-before-window",
                                      "after the window delay, crash (an unhandled access\n"
                                      "violation) without a window"),
    Valued<MenuBehaviour, &Options::menu, ParseMenu>(
        "menu", "=toggle|ignore",
        "transport menu commands: toggle = flip the stored value\n"
        "before replying; ignore = do nothing (default toggle)"),
    Valued<std::string, &Options::recordPath, ParsePath>(
        "record", "=PATH", "append every event line to PATH, flushed at once"),
    Valued<std::string, &Options::registryRoot, ParsePath>(
        "registry-root", "=KEY",
        "keep the settings under HKEY_CURRENT_USER\\KEY instead of\n"
        "the real registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE\n"
        "stand for KEY\\HKEY_CURRENT_USER and KEY\\HKEY_LOCAL_MACHINE\n"
        "(a program that points its own roots there with\n"
        "RegOverridePredefKey, as tdapi-selftest does, shares them)"),
    Flag<&Options::quiet>("quiet", "print nothing on stdout"),
    Request<&Options::names>("names",
                             "print the registry names and the record line of each\n"
                             "request and menu command as key=value lines"),
    Request<&Options::help>("help", "print this text"),
};

// A setting's help: its name and syntax, then its lines in a column of their own.
void PrintSetting(const Setting& setting, FILE* out) {
  constexpr size_t kColumn = 28;
  std::string head = std::string("  ") + kOptionPrefix + setting.name + setting.syntax;
  head.append(head.size() < kColumn ? kColumn - head.size() : 2, ' ');
  char request[16];
  snprintf(request, sizeof request, "%u", setting.request);
  char ack[24];
  snprintf(ack, sizeof ack, "0x%lX", static_cast<unsigned long>(manager_names::kAcknowledged));
  std::string text = head;
  for (const char* c = setting.help; *c != '\0'; ++c) {
    if (strncmp(c, "{request}", 9) == 0) {
      text += request;
      c += 8;
    } else if (strncmp(c, "{ack}", 5) == 0) {
      text += ack;
      c += 4;
    } else if (*c == '\n') {
      text += '\n';
      text.append(kColumn, ' ');
    } else {
      text += *c;
    }
  }
  text += '\n';
  fputs(text.c_str(), out);
}

// "quit-delay" becomes "TDSTANDIN_QUIT_DELAY".
std::string EnvironmentName(const char* name) {
  std::string env = kEnvironmentPrefix;
  for (const char* c = name; *c != '\0'; ++c) {
    // toupper is defined only for unsigned char values and EOF, hence the inner cast.
    env += *c == '-' ? '_' : static_cast<char>(toupper(static_cast<unsigned char>(*c)));
  }
  return env;
}

// The message for a value an option or its environment variable does not accept.
std::string BadValue(const std::string& source, const std::string& value) {
  return "bad value for " + source + ": '" + value + "'";
}

bool ReadEnvironment(Options* options, std::string* error) {
  for (const Setting& setting : kSettings) {
    if (!setting.fromEnvironment) continue;
    std::string env = EnvironmentName(setting.name);
    char small[256];
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed with the terminator. 255 characters still fit and give 255, while
    // 256 characters give 257.
    DWORD n = GetEnvironmentVariableA(env.c_str(), small, sizeof small);
    if (n == 0) continue;  // absent, or set to nothing: not given
    std::string value;
    if (n < sizeof small) {
      value.assign(small, n);
    } else {
      // n counts the terminator here, so a value of 300 characters gets 301 bytes; the second call
      // returns 300, and the last resize cuts the terminator off.
      value.resize(n);
      DWORD got = GetEnvironmentVariableA(env.c_str(), value.data(), n);
      // Zero means the variable has gone or become empty, and n or more that it has grown past the
      // buffer; either way it counts as not given.
      if (got == 0 || got >= n) continue;  // changed under us
      value.resize(got);
    }
    if (!setting.apply(value, true, options)) {
      *error = BadValue(env, value);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  // A bad variable stops the parse before the command line is looked at, even if that names the
  // same option or asks for --help.
  if (!ReadEnvironment(options, error)) return false;
  // The items hold copies of the words, so they outlive the temporary Words. An option given twice
  // is applied twice and the last one wins: "--quit=linger --quit=agree" agrees.
  for (const tool_options::Item& item :
       tool_options::TakeOptions(tool_options::Words(argv, argv + argc), kSettings)) {
    if (item.option == tool_options::kNoOption) {
      // The words start with argv[0], so the program's own name passes through here and is skipped
      // like other words without "--". A misspelt option such as "--quietly" goes on to the error.
      if (item.word.compare(0, strlen(kOptionPrefix), kOptionPrefix) != 0) continue;
      *error = "unknown option " + item.word + " (--help lists the options)";
      return false;
    }
    // The index is valid only because TakeOptions was given this same table.
    const Setting& setting = kSettings[item.option];
    if (!setting.apply(item.value, item.hasValue, options)) {
      *error = BadValue(kOptionPrefix + std::string(setting.name), item.value);
      return false;
    }
  }
  return true;
}

void PrintUsage(FILE* out) {
  fputs(
      "standin_manager: a stand-in for the sync manager. It registers the manager's window\n"
      "class, answers the manager's requests as told and reports what it receives.\n"
      "\n"
      "Options (each also from the environment as TDSTANDIN_<NAME>, '-' as '_'; the command\n"
      "line wins; a value follows '=' or comes as the next word, --quit refuse, but a flag's\n"
      "0 or 1 only after '=', --hang=0; numbers are decimal or 0x-hex; arguments without\n"
      "\"--\", such as the manager's own switches, are ignored; an unknown \"--\" option is\n"
      "refused, exit code 2):\n",
      out);
  for (const Setting& setting : kSettings) PrintSetting(setting, out);
  fprintf(out, "Requests %u to %u are answered 0.\n",
          static_cast<unsigned>(manager_names::kResetComm),
          static_cast<unsigned>(manager_names::kDisplayFileLink));
  fputs(
      "\n"
      "Event lines, one per event:\n"
      "  cmdline [<the command line as received>]\n"
      "  broadcast                  the message to every top-level window has returned\n"
      "  ready                      the window exists\n"
      "  exit before window         --exit-before-window: exiting without a window\n"
      "  crash before window        --crash-before-window: crashing without a window\n"
      "  msg 0x<message> 0x<wParam> 0x<lParam>   a request or menu command received\n"
      "  exit                       the message loop has ended\n",
      out);
}

void PrintNames(FILE* out) {
  using namespace manager_names;
  // The per-user settings key without the backslash that ends the prefix.
  std::string userSettings = kUserPrefix;
  // Takes for granted that the prefix is not empty and ends in a single backslash: one character
  // goes, whatever it is.
  userSettings.erase(userSettings.size() - 1);
  fprintf(out, "user_settings=%s\n", userSettings.c_str());
  fprintf(out, "core_section=%s\n", kCoreSection);
  fprintf(out, "path_value=%s\n", kManagerPathValue);
  fprintf(out, "window_class=%s\n", kManagerWindowClass);
  const UINT request = kManagerRequestMessage;
  // One row per line printed below; the key is what a reader of the output looks up, so renaming
  // one breaks that reader.
  const struct {
    const char* key;
    UINT message;
    WPARAM wParam;
  } lines[] = {
      {"check_api_status", request, kCheckApiStatus},
      {"quit", request, kQuit},
      {"get_sync_status", request, kGetSyncStatus},
      {"reset_comm", request, kResetComm},
      {"display_custom_dlg", request, kDisplayCustomDlg},
      {"display_setup_dlg", request, kDisplaySetupDlg},
      {"display_log", request, kDisplayLog},
      {"display_file_link", request, kDisplayFileLink},
      {"refresh_conduit_info", request, kRefreshConduitInfo},
      {"menu_local", WM_COMMAND, kTransports[TD_COMM_LOCAL].menuCommand},
      {"menu_modem", WM_COMMAND, kTransports[TD_COMM_MODEM].menuCommand},
      {"menu_network", WM_COMMAND, kTransports[TD_COMM_NETWORK].menuCommand},
      {"menu_infrared", WM_COMMAND, kTransports[TD_COMM_INFRARED].menuCommand},
  };
  for (const auto& line : lines) {
    // MessageEvent also builds these lines, so they have the very form of the record's. lParam is
    // taken as 0, so each ends in " 0x0", and the menu rows begin "msg 0x111" because WM_COMMAND
    // is 0x111.
    fprintf(out, "%s=%s\n", line.key, MessageEvent(line.message, line.wParam, 0).c_str());
  }
}

}  // namespace standin

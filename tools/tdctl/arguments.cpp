#include "arguments.h"

#include <algorithm>
#include <cstdio>

#include "common/option_taker.h"

namespace tdctl {
namespace {

using tool_options::Item;
using tool_options::kNoOption;
using tool_options::Takes;

// Works on plain byte ranges rather than tolower, so the locale has no say and a negative char is
// harmless.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string OptionName(const char* name) { return std::string("--") + name; }

std::string MissingValue(const char* name) { return "missing value after " + OptionName(name); }

// ---- The options of every command.

struct Option {
  const char* name;
  Takes takes;
};

// These index kGlobalOptions, so both lists must keep the same order: TakeGlobalOptions casts an
// item's index to this type.
enum GlobalOption : size_t { kTimeout, kFormat, kQuiet, kVersion };

constexpr Option kGlobalOptions[] = {
    {"timeout", Takes::kValue},
    {"format", Takes::kValue},
    {"quiet", Takes::kNothing},
    {"version", Takes::kNothing},
};

// A number is read by its value, whatever its leading zeros: the digits are not counted, the
// value is bounded as it grows.
bool ParseSeconds(const std::string& text, DWORD* seconds) {
  if (text.empty()) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > kMaxTimeoutSeconds) return false;
  }
  if (value == 0) return false;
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

// ---- The launch options.

struct LaunchOption {
  const char* name;
  Takes takes;
  const manager_names::LaunchSwitch* given;  // null for the raw bits
};

constexpr char kRawOption[] = "flags";

// The switch's text without its space, "-d"; the option's name is that without its dash.
const char* SwitchText(const manager_names::LaunchSwitch& given) { return given.text + 1; }
// Both results point into given.text and copy nothing. A text of fewer than two characters would
// put this pointer past the terminator.
const char* OptionOf(const manager_names::LaunchSwitch& given) { return given.text + 2; }

// One option per switch, in the order of their flags, then the raw bits.
const std::vector<LaunchOption>& LaunchOptions() {
  static const std::vector<LaunchOption> options = [] {
    std::vector<LaunchOption> rows;
    for (const manager_names::LaunchSwitch& given : manager_names::kLaunchSwitches) {
      // The loop variable is a reference, so this stores the address of the table's own row, which
      // outlives the loop.
      rows.push_back({OptionOf(given), Takes::kNothing, &given});
    }
    std::sort(rows.begin(), rows.end(), [](const LaunchOption& a, const LaunchOption& b) {
      return a.given->flag < b.given->flag;
    });
    // Added after the sort, because the comparison dereferences given, which is null here.
    rows.push_back({kRawOption, Takes::kValue, nullptr});
    return rows;
  }();
  return options;
}

// LaunchOptionsHelp passes the unlessFlag 0 of a switch that yields to none and expects null back,
// so no switch may have the flag 0.
const manager_names::LaunchSwitch* SwitchOfFlag(DWORD flag) {
  for (const manager_names::LaunchSwitch& given : manager_names::kLaunchSwitches) {
    if (given.flag == flag) return &given;
  }
  return nullptr;
}

// "-d (or -r), -v, ...": the switches in the order of the manager's command line, each one that
// gives way to another beside it.
std::string SwitchOrder() {
  std::string order;
  for (const manager_names::LaunchSwitch& given : manager_names::kLaunchSwitches) {
    if (given.unlessFlag != 0) continue;
    if (!order.empty()) order += ", ";
    order += SwitchText(given);
    for (const manager_names::LaunchSwitch& yielding : manager_names::kLaunchSwitches) {
      // The flag yielded to must belong to a switch that does not itself yield; otherwise the
      // yielding switch would appear nowhere in the text.
      if (yielding.unlessFlag == given.flag)
        order += std::string(" (or ") + SwitchText(yielding) + ")";
    }
  }
  return order;
}

// The text in lines of at most width columns, broken at spaces.
std::string Wrapped(const std::string& text, size_t width) {
  std::string out;
  size_t lineStart = 0;
  size_t lastSpace = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // Noted before the width test, so that a space just past a full line can end it: at width 5,
    // "ab cd ef" breaks at index 5 into "ab cd" and "ef".
    if (text[i] == ' ') lastSpace = i;
    // A word longer than width offers no space to break at, so its line runs over until the next
    // space.
    if (i - lineStart >= width && lastSpace != std::string::npos && lastSpace > lineStart) {
      out += text.substr(lineStart, lastSpace - lineStart) + "\n";
      lineStart = lastSpace + 1;
      lastSpace = std::string::npos;
    }
  }
  return out + text.substr(lineStart) + "\n";
}

// A terminal's width.
constexpr size_t kHelpWidth = 80;

// ---- The transports.

// tdctl's name of each row of manager_names::kTransports, by its type.
constexpr const char* kTransportNames[] = {"local", "modem", "network", "infrared", "usb"};
// Only the count is checked. The order must be kept by hand, since TransportName uses the row's
// type as the index.
static_assert(sizeof kTransportNames / sizeof kTransportNames[0] == manager_names::kTransportCount,
              "one name per transport");

}  // namespace

bool IsWord(const std::string& word, const char* name) {
  size_t i = 0;
  for (; i < word.size(); ++i) {
    // The terminator is tested first, so a word longer than name stops there instead of reading
    // beyond it.
    if (name[i] == '\0' || FoldAscii(word[i]) != FoldAscii(name[i])) return false;
  }
  // Refuses a mere beginning of name: "st" against "stop" ends with name[2] at 'o'.
  return name[i] == '\0';
}

// Compared exactly, unlike the words given to IsWord: "-H" is not help.
bool IsHelpWord(const std::string& word) {
  return word == "--help" || word == "-h" || word == "/?";
}

bool ParseValue32(const std::string& text, DWORD* value) {
  unsigned base = 10;
  size_t start = 0;
  // A bare "0x" is too short for this branch, so it is read as decimal and fails at the x. A
  // leading zero alone does not mean octal: "010" is ten.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  if (start == text.size()) return false;
  unsigned long long parsed = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    parsed = parsed * base + digit;
    // Checked at each digit, so parsed never exceeds 32 bits before the next step and text of any
    // length cannot overflow it. "4294967296" fails at its last digit.
    if (parsed > 0xFFFFFFFFULL) return false;
  }
  *value = static_cast<DWORD>(parsed);
  return true;
}

// On failure arguments is left as it was, but options may already hold the values read before the
// bad one.
bool TakeGlobalOptions(Arguments* arguments, GlobalOptions* options, std::string* error) {
  Arguments rest;
  bool timeoutGiven = false;
  for (const Item& item : tool_options::TakeOptions(*arguments, kGlobalOptions)) {
    if (item.option == kNoOption) {
      rest.push_back(item.word);
      continue;
    }
    const char* name = kGlobalOptions[item.option].name;
    if (item.missing) {
      *error = MissingValue(name);
      return false;
    }
    switch (static_cast<GlobalOption>(item.option)) {
      case kTimeout:
        // Two bounds are one too many: a script that adds its own to a given one must not get
        // whichever comes last.
        if (timeoutGiven) {
          *error = "--timeout given twice";
          return false;
        }
        timeoutGiven = true;
        if (!ParseSeconds(item.value, &options->timeoutSeconds)) {
          *error = "bad value '" + item.value + "' for --timeout: give whole seconds, 1 to " +
                   std::to_string(kMaxTimeoutSeconds);
          return false;
        }
        break;
      case kFormat:
        // Unlike --timeout, --format may be repeated; the last one counts.
        if (!ParseFormat(item.value, &options->format)) {
          *error = "bad value '" + item.value + "' for --format: give text, kv or json";
          return false;
        }
        break;
      case kQuiet: options->quiet = true; break;
      case kVersion: options->version = true; break;
    }
  }
  *arguments = rest;
  return true;
}

// Use *flags only after true: on failure it may hold the bits of the options read so far.
bool TakeLaunchOptions(const Arguments& arguments, DWORD* flags, std::string* error) {
  const std::vector<LaunchOption>& options = LaunchOptions();
  *flags = 0;
  for (const Item& item : tool_options::TakeOptions(arguments, options.data(), options.size())) {
    if (item.option == kNoOption) {
      *error = "unknown option '" + item.word + "'";
      return false;
    }
    const LaunchOption& option = options[item.option];
    // Bits are only ever added, so order and repetition do not matter: "--flags 1 --flags 0x4"
    // gives 5. Switches that exclude each other are both accepted here.
    if (option.given != nullptr) {
      *flags |= option.given->flag;
      continue;
    }
    if (item.missing) {
      *error = MissingValue(kRawOption);
      return false;
    }
    DWORD value = 0;
    if (!ParseValue32(item.value, &value)) {
      *error = "bad value '" + item.value + "' for " + OptionName(kRawOption) + ": " + kValueRange;
      return false;
    }
    *flags |= value;
  }
  return true;
}

std::string LaunchOptionsHelp() {
  std::string text = "Launch options (any number, combined):\n";
  // snprintf cuts a longer line to fit, and its newline would be lost with the rest.
  char line[128];
  for (const LaunchOption& option : LaunchOptions()) {
    if (option.given == nullptr) continue;
    std::string effect = std::string("adds ") + SwitchText(*option.given);
    const manager_names::LaunchSwitch* yieldsTo = SwitchOfFlag(option.given->unlessFlag);
    if (yieldsTo != nullptr) {
      effect += " (not together with " + OptionName(OptionOf(*yieldsTo)) + ")";
    }
    snprintf(line, sizeof line, "  %-12s flag %s  %s\n", OptionName(option.name).c_str(),
             Hex32(option.given->flag).c_str(), effect.c_str());
    text += line;
  }
  snprintf(line, sizeof line, "  %-12s raw flag bits, decimal or 0x-hex, added to the above\n",
           (OptionName(kRawOption) + " N").c_str());
  text += line;
  return text + Wrapped("The manager's command line holds the switches in the order " +
                            SwitchOrder() + ".",
                        kHelpWidth);
}

const char* TransportName(const manager_names::Transport& transport) {
  return kTransportNames[transport.type];
}

const manager_names::Transport* FindTransport(const std::string& name) {
  for (const manager_names::Transport& transport : manager_names::kTransports) {
    if (IsWord(name, TransportName(transport))) return &transport;
  }
  return nullptr;
}

}  // namespace tdctl

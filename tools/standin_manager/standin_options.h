// The stand-in's settings: what it replies to each request and how it behaves on quit and on
// the transport menu commands. Each comes from "--name=value" or "--name value" on the command
// line or from the environment variable TDSTANDIN_<NAME> ('-' as '_'), since the library starts
// the manager with its own switches only; the command line wins.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "manager_names.h"

namespace standin {

enum class QuitBehaviour {
  kAgree,   // acknowledge, then close the window after the quit delay and exit
  kRefuse,  // reply 0 and stay
  kLinger,  // acknowledge but keep the window
};

enum class MenuBehaviour {
  kToggle,  // flip the stored transport value before the command returns
  kIgnore,  // leave the settings alone
};

struct Options {
  LRESULT checkReply = manager_names::kAcknowledged;
  LRESULT syncReply = 0;
  LRESULT refreshReply = 0;
  QuitBehaviour quit = QuitBehaviour::kAgree;
  DWORD quitDelay = 0;    // ms between the acknowledged quit and the window going away
  DWORD windowDelay = 0;  // ms between start-up and the window's creation
  DWORD replyDelay = 0;   // ms before each request message is answered
  bool hang = false;      // true: the window exists but its thread never takes a message
  // ms during which each request is held before it is answered while the thread goes on taking
  // messages, as a manager's does that shows a dialog from inside a request
  DWORD busyReply = 0;
  // true: a message is sent to every top-level window before the window is created, as a
  // program that starts a DDE conversation at start-up does; the send returns only when each
  // of those windows' threads has taken it.
  bool broadcastBeforeWindow = false;
  // true: on an agreed quit, after the reply, such a message is sent to every top-level window
  // before the window closes, as a program that ends its DDE conversations does.
  bool broadcastBeforeClose = false;
  // true: after the window delay the stand-in exits with exitCode instead of creating its window,
  // as a program does that fails at start-up (or, with 0, a launcher that hands over).
  bool exitBeforeWindow = false;
  DWORD exitCode = 0;
  // true: after the window delay the stand-in crashes (an access violation) before its window.
  bool crashBeforeWindow = false;
  MenuBehaviour menu = MenuBehaviour::kToggle;
  std::string recordPath;  // empty: no record file
  // A key under the real HKEY_CURRENT_USER that stands for the registry: the settings are read
  // and written under it (common/private_registry.h); empty: the real registry.
  std::string registryRoot;
  bool quiet = false;  // true: nothing on stdout
  bool help = false;
  bool names = false;  // true: print the names and numbers it answers to, then exit
};

// Reads the environment, then the arguments (argv[0] included: when the library starts the
// manager, the command line holds only its switches). Arguments without the "--" of an option
// (the manager's own switches) are ignored; an unknown "--" option is refused, so that a
// misspelt option never leaves the stand-in behaving by default. Returns false with a one-line
// message in *error for an unknown option or a bad value.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// What --help prints.
void PrintUsage(FILE* out);

// What --names prints: the registry names the stand-in keeps its settings under and the record
// line of each request and menu command with a zero lParam, as key=value lines, so that a
// script can use the manager's names and numbers without repeating them.
void PrintNames(FILE* out);

}  // namespace standin

// The table of cases, in the order they are reported: grouped as the reference groups the
// functions.
#include "cases.h"

namespace selftest {

const std::vector<Case>& AllCases() {
  static const std::vector<Case> cases = {
      {"version_is_1_2", "version and ordinals",
       "TdGetApiVersion stores 0x00010002, refuses a null pointer", VersionIsOnePointTwo, false},
      {"ordinals_match_names", "version and ordinals",
       "each of the twelve exports at its ordinal, ordinal 110 empty, nothing else exported",
       OrdinalsMatchNames, false},
      {"requests_without_manager", "requests",
       "the eight requests return TDERR_NOT_RUNNING and store nothing when no manager runs",
       RequestsWithoutManager, false},
      {"requests_reach_manager", "requests",
       "each request reaches the manager with its code and value; replies are handed back",
       RequestsReachManager, false},
      {"unacknowledged_check", "requests",
       "a manager that answers 0 gives TDERR_NOT_CONFIRMED and no sync in progress",
       UnacknowledgedCheck, false},
      {"transports_without_manager", "transports",
       "defaults read, each transport switched on and off in the settings and read back",
       TransportsWithoutManager, false},
      {"transports_with_manager", "transports",
       "each transport switched through the manager (menu command, USB reset) and read back",
       TransportsWithManager, false},
      {"transport_not_confirmed", "transports",
       "a manager that ignores the menu command gives TDERR_NOT_CONFIRMED", TransportNotConfirmed,
       false},
      {"transport_odd_stored_values", "transports",
       "numbers stored as text, values of other types: read as documented, never replaced",
       TransportOddStoredValues, false},
      {"start_with_switches", "stop, start and restart",
       "a start hands the manager the switches its flags choose, in the manager's order",
       StartWithSwitches, false},
      {"start_without_switches", "stop, start and restart",
       "a start without flags hands over an empty command line (the system may fill it in)",
       StartWithoutSwitches, false},
      {"start_when_running", "stop, start and restart",
       "a start while the manager runs starts nothing", StartWhenRunning, false},
      {"start_from_machine_wide_path", "stop, start and restart",
       "the machine-wide path (32-bit registry view) is used when no per-user one is stored",
       StartFromMachinePath, false},
      {"start_path_problems", "stop, start and restart",
       "no path, a path of another type, a path to no file: the documented failures",
       StartPathProblems, false},
      {"stop_and_restart", "stop, start and restart",
       "stop with and without a manager; restart quits the manager and starts a new one",
       StopAndRestart, false},
      {"stop_refused", "stop, start and restart",
       "a manager that refuses to quit gives TDERR_STOP_FAILED and keeps running", StopRefused,
       false},
      {"lingering_manager_stop", "the lingering manager",
       "a manager that agrees to quit and stays: the stop gives up after its wait of about 6 s",
       LingeringManagerStop, true},
      {"lingering_manager_restart", "the lingering manager",
       "the same for a restart, which then starts nothing", LingeringManagerRestart, true},
      {"sent_messages_during_wait", "messages during a call",
       "a burst of messages sent to the caller is handled while a stop waits",
       SentMessagesDuringWait, true},
      {"window_gone_during_request", "messages during a call",
       "a manager window that goes while a request is on its way gives TDERR_NOT_RUNNING",
       WindowGoneDuringRequest, false},
      {"hung_manager_request_is_bounded", "messages during a call",
       "a request to a manager that takes no messages gives up with TDERR_NOT_CONFIRMED",
       HungManagerRequestIsBounded, true},
      {"busy_manager_is_waited_for", "messages during a call",
       "a manager that answers after the hang limit but takes messages meanwhile is waited for",
       BusyManagerIsWaitedFor, true},
      {"manager_of_higher_integrity", "messages during a call",
       "User Interface Privilege Isolation: a caller of low integrity reaches no request to the "
       "manager",
       ManagerOfHigherIntegrity, false},
  };
  return cases;
}

const Case* FindCase(const std::string& name) {
  for (const Case& row : AllCases()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace selftest

// The requests a running manager answers, and the transports read and switched with and
// without one. The stand-in records every message it receives, so a case sees what reached it.
#include <cstring>

#include "cases.h"
#include "manager_names.h"

namespace selftest {
namespace {

using manager_names::kTransports;
using manager_names::Transport;

// The replies the stand-in is told to give, chosen unlike any result code.
constexpr char kSyncReplyText[] = "7";
constexpr char kRefreshReplyText[] = "5";
constexpr TDRESULT kRefreshReply = 5;
// A caller value with every bit set, which must reach the manager unchanged.
constexpr DWORD kEveryBit = 0xFFFFFFFF;
constexpr DWORD kFileLinkValue = 0x2A;

LPARAM CallerValue(DWORD value) { return static_cast<LPARAM>(static_cast<ULONG_PTR>(value)); }

struct ReachRow {
  const char* call;
  TDRESULT (*make)();
  TDRESULT expected;
  WPARAM request;
  DWORD value;  // the lParam the request must carry
};

const ReachRow kReachRows[] = {
    {"TdCheckApiStatus()", [] { return TdCheckApiStatus(); }, TD_OK, manager_names::kCheckApiStatus,
     0},
    {"TdDisplayCustomDlg()", [] { return TdDisplayCustomDlg(); }, TD_OK,
     manager_names::kDisplayCustomDlg, 0},
    {"TdDisplaySetupDlg()", [] { return TdDisplaySetupDlg(); }, TD_OK,
     manager_names::kDisplaySetupDlg, 0},
    {"TdDisplayLog(0xFFFFFFFF)", [] { return TdDisplayLog(kEveryBit); }, TD_OK,
     manager_names::kDisplayLog, kEveryBit},
    {"TdDisplayFileLink(0x2A)", [] { return TdDisplayFileLink(kFileLinkValue); }, TD_OK,
     manager_names::kDisplayFileLink, kFileLinkValue},
    {"TdResetComm()", [] { return TdResetComm(); }, TD_OK, manager_names::kResetComm, 0},
    {"TdRefreshConduitInfo()", [] { return TdRefreshConduitInfo(); }, kRefreshReply,
     manager_names::kRefreshConduitInfo, 0},
};

// The message the last call should have made the manager record.
bool ExpectLastMessage(Check* check, const std::string& call, const std::string& line) {
  std::vector<std::string> messages = RecordedMessages();
  return check->Expect(!messages.empty() && messages.back() == line,
                       call + ": the manager should have received \"" + line + "\", its last " +
                           "message was \"" + (messages.empty() ? "" : messages.back()) + "\"");
}

// What switching the transport to status makes the running manager receive.
std::string SwitchLine(const Transport& row) {
  if (row.menuCommand == manager_names::kNoMenuCommand) {
    return RequestLine(manager_names::kResetComm);
  }
  return MessageLine(WM_COMMAND, row.menuCommand);
}

std::string SetCall(const Transport& row, DWORD status) {
  return std::string("TdSetCommStatus(") + row.value + ", " + std::to_string(status) + ")";
}

// The transport reads status both through the library and in the settings.
bool ExpectStatus(Check* check, const Transport& row, DWORD status) {
  DWORD read = ~status;
  const std::string call = std::string("TdGetCommStatus(") + row.value + ")";
  if (!check->ExpectResult(call, TD_OK, TdGetCommStatus(row.type, &read))) return false;
  if (!check->ExpectNumber(call + " stored", status, read)) return false;
  Stored stored = ReadStored(Hive::kUser, TransportSection(row.type), row.value);
  return check->Expect(stored.Number() == status, std::string("\"") + row.value +
                                                      "\" should be stored as REG_DWORD " +
                                                      Hex(status) + ", is " + Describe(stored));
}

}  // namespace

void RequestsReachManager(Check* check) {
  TellStandin(standin_setting::kSyncReply, kSyncReplyText);
  TellStandin(standin_setting::kRefreshReply, kRefreshReplyText);
  if (!StartManager(check)) return;
  for (const ReachRow& row : kReachRows) {
    if (!check->ExpectResult(row.call, row.expected, row.make())) return;
    if (!ExpectLastMessage(check, row.call, RequestLine(row.request, CallerValue(row.value)))) {
      return;
    }
  }
  DWORD sync = 0;
  check->ExpectResult("TdGetSyncStatus(&status)", TD_OK, TdGetSyncStatus(&sync));
  check->ExpectNumber("the sync status stored for a reply of 7", 1, sync);
  ExpectLastMessage(check, "TdGetSyncStatus(&status)", RequestLine(manager_names::kGetSyncStatus));
}

void UnacknowledgedCheck(Check* check) {
  TellStandin(standin_setting::kCheckReply, "0");
  if (!StartManager(check)) return;
  check->ExpectResult("TdCheckApiStatus() answered 0", TDERR_NOT_CONFIRMED, TdCheckApiStatus());
  DWORD sync = 1;
  check->ExpectResult("TdGetSyncStatus(&status)", TD_OK, TdGetSyncStatus(&sync));
  check->ExpectNumber("the sync status stored for a reply of 0", 0, sync);
}

void TransportsWithoutManager(Check* check) {
  if (!check->Expect(ManagerWindow() == nullptr,
                     "a window of the manager's class exists on the case's own desktop")) {
    return;
  }
  for (const Transport& row : kTransports) {
    DWORD status = ~row.fallback;
    const std::string call = std::string("TdGetCommStatus(") + row.value + ") with nothing stored";
    check->ExpectResult(call, TD_OK, TdGetCommStatus(row.type, &status));
    check->ExpectNumber(call, row.fallback, status);
  }
  // The default is what is asked for: nothing is written.
  const Transport& local = kTransports[TD_COMM_LOCAL];
  check->ExpectResult(SetCall(local, local.fallback), TD_OK,
                      TdSetCommStatus(local.type, local.fallback));
  Stored untouched = ReadStored(Hive::kUser, TransportSection(local.type), local.value);
  check->Expect(!untouched.present, "switching local to its default stored " + Describe(untouched));
  for (const Transport& row : kTransports) {
    const DWORD other = row.fallback == 0 ? 1 : 0;
    const DWORD states[] = {other, row.fallback};
    for (DWORD status : states) {
      if (!check->ExpectResult(SetCall(row, status), TD_OK, TdSetCommStatus(row.type, status))) {
        return;
      }
      if (!ExpectStatus(check, row, status)) return;
    }
  }
}

void TransportsWithManager(Check* check) {
  if (!StartManager(check)) return;
  for (const Transport& row : kTransports) {
    const DWORD other = row.fallback == 0 ? 1 : 0;
    const DWORD states[] = {other, row.fallback};
    for (DWORD status : states) {
      const std::string call = SetCall(row, status);
      if (!check->ExpectResult(call, TD_OK, TdSetCommStatus(row.type, status))) return;
      if (!ExpectLastMessage(check, call, SwitchLine(row))) return;
      if (!ExpectStatus(check, row, status)) return;
    }
  }
}

void TransportNotConfirmed(Check* check) {
  TellStandin(standin_setting::kMenu, "ignore");
  if (!StartManager(check)) return;
  const Transport& network = kTransports[TD_COMM_NETWORK];
  const std::string call = SetCall(network, TD_COMM_ON) + " to a manager that ignores it";
  check->ExpectResult(call, TDERR_NOT_CONFIRMED, TdSetCommStatus(network.type, TD_COMM_ON));
  ExpectLastMessage(check, call, SwitchLine(network));
  Stored stored = ReadStored(Hive::kUser, TransportSection(network.type), network.value);
  check->Expect(!stored.present, call + " stored " + Describe(stored));
}

void TransportOddStoredValues(Check* check) {
  const Transport& modem = kTransports[TD_COMM_MODEM];
  const Transport& network = kTransports[TD_COMM_NETWORK];
  const Transport& infrared = kTransports[TD_COMM_INFRARED];
  const Transport& usb = kTransports[TD_COMM_USB];
  const BYTE eightBytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  const DWORD seven = 7;
  if (!check->Expect(
          StoreText(Hive::kUser, TransportSection(modem.type), modem.value, "0") &&
              StoreText(Hive::kUser, TransportSection(network.type), network.value, "1") &&
              StoreValue(Hive::kUser, TransportSection(infrared.type), infrared.value, REG_BINARY,
                         eightBytes, sizeof eightBytes) &&
              StoreValue(Hive::kUser, TransportSection(usb.type), usb.value, REG_DWORD, &seven,
                         sizeof seven),
          "storing the transports failed")) {
    return;
  }
  // A number stored as text reads as that number; a value of 8 bytes reads as the default; any
  // stored number is reported as it is.
  const struct {
    const Transport* row;
    DWORD reads;
    const char* stored;
  } reads[] = {
      {&modem, 0, "the text \"0\""},
      {&network, 1, "the text \"1\""},
      {&infrared, infrared.fallback, "8 bytes of REG_BINARY"},
      {&usb, seven, "REG_DWORD 7"},
  };
  for (const auto& read : reads) {
    DWORD status = kEveryBit;
    const std::string call = std::string("TdGetCommStatus(") + read.row->value + ") of " +
                             read.stored;
    check->ExpectResult(call, TD_OK, TdGetCommStatus(read.row->type, &status));
    check->ExpectNumber(call, read.reads, status);
  }
  // Asking for what the text says changes nothing; asking for the other status would replace a
  // value of another type, which the library refuses.
  check->ExpectResult(SetCall(modem, 0) + " over the text \"0\"", TD_OK,
                      TdSetCommStatus(modem.type, 0));
  check->ExpectResult(SetCall(modem, 1) + " over the text \"0\"", TDERR_SETTING_WRITE,
                      TdSetCommStatus(modem.type, 1));
  Stored stored = ReadStored(Hive::kUser, TransportSection(modem.type), modem.value);
  check->Expect(stored.type == REG_SZ && Describe(stored) == "REG_SZ \"0\"",
                "the text \"0\" should have stayed, is " + Describe(stored));
}

}  // namespace selftest

// comm: reading and switching the transports.
#include "bounded_call.h"
#include "commands.h"
#include "outcome.h"
#include "result_codes.h"
#include "usage.h"
#include "words.h"

namespace tdctl {
namespace {

struct Transport {
  const char* name;
  DWORD type;
};

const Transport kTransports[] = {
    {"local", TD_COMM_LOCAL},       {"modem", TD_COMM_MODEM}, {"network", TD_COMM_NETWORK},
    {"infrared", TD_COMM_INFRARED}, {"usb", TD_COMM_USB},
};

const Transport* FindTransport(const std::string& name) {
  for (const Transport& transport : kTransports) {
    if (IsWord(name, transport.name)) return &transport;
  }
  return nullptr;
}

// A stored status is whatever number is there; only 0 and 1 have a name.
std::string StatusText(DWORD status) {
  if (status == TD_COMM_ON) return "on (1)";
  if (status == TD_COMM_OFF) return "off (0)";
  return std::to_string(status) + " (neither on nor off)";
}

// Reads one transport; prints its line and returns the result.
TDRESULT Read(const Transport& transport) {
  DWORD status = 0;
  TDRESULT result =
      Bounded("TdGetCommStatus", [&] { return TdGetCommStatus(transport.type, &status); });
  if (result == TD_OK) {
    PrintItem(transport.name, transport.name, StatusText(status), Field::Number(status));
  } else {
    PrintValue(transport.name, ResultLine(result));
  }
  return result;
}

}  // namespace

int RunComm(const Command& self, const Arguments& arguments) {
  if (arguments.size() > 2) return UnexpectedArgument(self, arguments[2]);
  if (arguments.empty()) {
    TDRESULT first = TD_OK;
    for (const Transport& transport : kTransports) {
      TDRESULT result = Read(transport);
      if (first == TD_OK) first = result;
    }
    return Report(first);
  }

  const Transport* transport = FindTransport(arguments[0]);
  if (transport == nullptr) {
    return UsageError(&self, "unknown transport '" + arguments[0] +
                                 "': give local, modem, network, infrared or usb");
  }
  if (arguments.size() == 1) return Report(Read(*transport));

  DWORD status;
  if (IsWord(arguments[1], "on")) status = TD_COMM_ON;
  else if (IsWord(arguments[1], "off")) status = TD_COMM_OFF;
  else return UsageError(&self, "unknown status '" + arguments[1] + "': give on or off");
  return Report(Bounded("TdSetCommStatus",
                        [&] { return TdSetCommStatus(transport->type, status); }));
}

}  // namespace tdctl

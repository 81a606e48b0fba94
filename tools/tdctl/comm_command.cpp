// comm: reading and switching the transports (the reading also serves status).
#include "bounded_call.h"
#include "commands.h"
#include "outcome.h"
#include "result_codes.h"
#include "transports.h"
#include "usage.h"
#include "words.h"

namespace tdctl {

// Status starts at 0 and is printed only after TD_OK. On failure the result line takes its place,
// and the code goes back to RunComm, which makes the exit code from it.
TDRESULT ReadTransport(const Transport& transport) {
  DWORD status = 0;
  TDRESULT result = Bounded("TdGetCommStatus",
                            [&] { return TdGetCommStatus(transport.type, &status); });
  if (result == TD_OK) {
    PrintItem(transport.name, transport.name, TransportStatusText(status), Field::Number(status));
  } else {
    PrintValue(transport.name, ResultLine(result));
  }
  return result;
}

int RunComm(const Command& self, const Arguments& arguments) {
  // Tested before the branches, so a third word is refused before any transport is read or
  // switched.
  if (arguments.size() > 2) return UnexpectedArgument(self, arguments[2]);
  if (arguments.empty()) {
    TDRESULT first = TD_OK;
    for (const Transport& transport : kTransports) {
      TDRESULT result = ReadTransport(transport);
      // Only the first failure is kept, and the loop goes on: if modem and usb both fail, all the
      // transports are still printed and modem's code is reported.
      if (first == TD_OK) first = result;
    }
    return Report(first);
  }

  const Transport* transport = FindTransport(arguments[0]);
  if (transport == nullptr) {
    return UsageError(&self, "unknown transport '" + arguments[0] +
                                 "': give local, modem, network, infrared or usb");
  }
  if (arguments.size() == 1) return Report(ReadTransport(*transport));

  // Needs no initial value: each path below assigns it or returns.
  DWORD status;
  if (IsWord(arguments[1], "on")) status = TD_COMM_ON;
  else if (IsWord(arguments[1], "off")) status = TD_COMM_OFF;
  else return UsageError(&self, "unknown status '" + arguments[1] + "': give on or off");
  return Report(
      Bounded("TdSetCommStatus", [&] { return TdSetCommStatus(transport->type, status); }));
}

}  // namespace tdctl

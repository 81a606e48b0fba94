// The five transports by the names tdctl's command lines and outputs use for them.
#pragma once

#include <windows.h>

#include <string>

#include "tdapi.h"

namespace tdctl {

struct Transport {
  const char* name;
  DWORD type;
};

// local, modem, network, infrared, usb: in the order of their types.
extern const Transport kTransports[5];

// The transport of a name, in any case; null for none.
const Transport* FindTransport(const std::string& name);

// "on (1)", "off (0)", or for any other stored number "7 (neither on nor off)".
std::string TransportStatusText(DWORD status);

// Reads one transport (bounded like every call) and prints it: its status, or the failure.
TDRESULT ReadTransport(const Transport& transport);

}  // namespace tdctl

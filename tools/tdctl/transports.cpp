#include "transports.h"

#include "tdapi.h"
#include "words.h"

namespace tdctl {

const Transport kTransports[5] = {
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
std::string TransportStatusText(DWORD status) {
  if (status == TD_COMM_ON) return "on (1)";
  if (status == TD_COMM_OFF) return "off (0)";
  return std::to_string(status) + " (neither on nor off)";
}

}  // namespace tdctl

// The singleton's methods as the library has them, but switching the modem switches the
// network transport instead: a transport written to the wrong value.
#include "settings/transport_settings.h"
#include "tdapi.h"

#define SwitchTransport(type, status) \
  SwitchTransport((type) == TD_COMM_MODEM ? TD_COMM_NETWORK : (type), status)
#include "frame/manager_control.cpp"

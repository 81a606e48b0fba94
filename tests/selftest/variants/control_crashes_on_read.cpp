// The singleton's methods as the library has them, but reading a transport writes its status
// through a null pointer: a library that crashes the caller, and the case with it.
#include "settings/transport_settings.h"

#define ReadTransportStatus(type, status) \
  ReadTransportStatus(type, (static_cast<void>(status), nullptr))
#include "frame/manager_control.cpp"

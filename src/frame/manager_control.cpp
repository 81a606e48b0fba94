/*
 * Forwards each call unchanged to the settings or process-control code and hands back its result
 * code as is; nothing is stored or checked again here.
 */
#include "frame/manager_control.h"

#include "process_control/app_status.h"
#include "settings/transport_settings.h"

// NOLINTBEGIN(readability-convert-member-functions-to-static): the exports call the one instance

DWORD ManagerControl::GetCommStatus(DWORD type, DWORD* status) {
  return settings::ReadTransportStatus(type, status);
}

DWORD ManagerControl::SetCommStatus(DWORD type, DWORD status) {
  return settings::SwitchTransport(type, status);
}

DWORD ManagerControl::SetAppStatus(DWORD request, DWORD flags) {
  return process_control::SetAppStatus(request, flags);
}

// NOLINTEND(readability-convert-member-functions-to-static)

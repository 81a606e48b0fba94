#!/bin/sh
# Makes a Wine prefix once, headless, before any program uses it: the build's own prefix, or the
# template that each test's prefix is copied from. The ready mark holds the version of the Wine
# that made it and a checksum of the scripts that set it up (this one and wine-env.sh); a prefix
# made by another Wine is made afresh, since the test prefixes share its libraries through hard
# links and must never update them in place, and one made with other settings too.
# Usage: make-wineprefix.sh PREFIX
set -eu
prefix=$1
# shellcheck source=cmake/wine-env.sh # the file beside this one, read from the tree's root
. "$(dirname "$0")/wine-env.sh"
tdapi_wine_env "$prefix"
made_by="$(wine --version) $(cat "$0" "$(dirname "$0")/wine-env.sh" | cksum)"
if [ -f "$prefix/.tdapi-ready" ] && [ "$(cat "$prefix/.tdapi-ready")" = "$made_by" ]; then
  exit 0
fi
tdapi_wine_end "$prefix"
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1
# What every start of the prefix does, set in one run of reg (on the 64-bit keys):
# - the null graphics driver: headless;
# - no menu builder, which would write menu entries into the user's home;
# - of the services that Wine starts with the prefix, only the mount manager (drives and
#   volumes: GetVolumeInformation, cmd's dir). The network's (NDIS, nsiproxy: adapters and
#   routes for iphlpapi), the device notifications' (PlugPlay), the event log (which Wine's
#   ReportEvent does not use) and the HID and USB buses (winebus, wineusb: game controllers,
#   raw input, USB devices) serve nothing that runs here and took two thirds of the processor
#   time of a start. They stay installed, to be started on demand; the buses are started for
#   their root devices whatever their start type, so those devices go.
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
services='HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services'
cat >"$settings" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="null"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\RunServices]
"winemenubuilder"=-

[$services\NDIS]
"Start"=dword:00000003

[$services\nsiproxy]
"Start"=dword:00000003

[$services\PlugPlay]
"Start"=dword:00000003

[$services\Eventlog]
"Start"=dword:00000003

[-HKEY_LOCAL_MACHINE\System\CurrentControlSet\Enum\ROOT\WINE]
EOF
wine reg import "$(winepath -w "$settings")" /reg:64 >/dev/null 2>&1
wineserver -w
echo "$made_by" >"$prefix/.tdapi-ready"

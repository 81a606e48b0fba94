#!/bin/sh
# Makes a Wine prefix once, headless, before any program uses it: the build's own prefix, or the
# template that each test's prefix is copied from. The ready mark holds the version of the Wine
# that made it; a prefix made by another Wine is made afresh, since the test prefixes share its
# libraries through hard links and must never update them in place.
# Usage: make-wineprefix.sh PREFIX
set -eu
prefix=$1
# shellcheck source=cmake/wine-env.sh # the file beside this one, read from the tree's root
. "$(dirname "$0")/wine-env.sh"
tdapi_wine_env "$prefix"
made_by=$(wine --version)
if [ -f "$prefix/.tdapi-ready" ] && [ "$(cat "$prefix/.tdapi-ready")" = "$made_by" ]; then
  exit 0
fi
tdapi_wine_end "$prefix"
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# Every start of the prefix would run Wine's menu builder, which writes menu entries into the
# user's home and takes a tenth of the start's time; nothing here needs them.
wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunServices' /v winemenubuilder /reg:64 \
  /f >/dev/null 2>&1 || true
wineserver -w
echo "$made_by" >"$prefix/.tdapi-ready"

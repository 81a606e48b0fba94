#!/bin/sh
# Makes the Wine prefix of a build directory once, headless, before any test uses it.
# Usage: make-wineprefix.sh PREFIX
set -eu
prefix=$1
# shellcheck source=cmake/wine-env.sh # the file beside this one, read from the tree's root
. "$(dirname "$0")/wine-env.sh"
tdapi_wine_env "$prefix"
if [ -f "$prefix/.tdapi-ready" ]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.tdapi-ready"

#!/bin/sh
# Fails when a DLL imports from anything but the system DLLs it may rely on a plain Windows to
# have. Usage: check-imports.sh OBJDUMP DLL
set -eu
objdump=$1 dll=$2
imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort -u)
[ -n "$imports" ] || { echo "no import table found in $dll"; exit 1; }
bad=$(echo "$imports" | grep -vxE 'KERNEL32\.DLL|USER32\.DLL|ADVAPI32\.DLL|MSVCRT\.DLL' || true)
echo "imports: $(echo "$imports" | paste -sd " " -)"
if [ -n "$bad" ]; then
  echo "not a system DLL: $(echo "$bad" | paste -sd " " -)"
  exit 1
fi

#!/usr/bin/env bash
# Fails when the Windows updater imports a library that is not one of the
# system's known DLLs: those alone are never looked for beside the program.
# Usage: check_system_imports.sh <objdump> <exe>
set -eu
allowed=" advapi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll "
status=0
for name in $("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
  case "$allowed" in
    *" $name "*) ;;
    *) echo "imports $name, which is searched for beside the program"; status=1 ;;
  esac
done
[ "$status" = 0 ] && echo "only known system DLLs are imported"
exit "$status"

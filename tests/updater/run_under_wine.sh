#!/usr/bin/env bash
# Runs one wine command for ctest, then stops the wine prefix's processes.
# Usage: run_under_wine.sh <wineserver> <command> [arguments...]
# (WINEPREFIX and WINEDEBUG come from the caller.)
#
# Wine starts background processes (wineserver, services, a headless console)
# that inherit the output streams and can outlive the command; ctest would
# then wait on its pipes until the time limit. So the command writes to a log
# that is shown afterwards, and the prefix's processes are stopped (which
# also saves its registry) before this script ends.
set -u
wineserver=$1
shift
log=$(mktemp "${TMPDIR:-/tmp}/pellbrook-wine.XXXXXX")
"$@" >"$log" 2>&1 </dev/null
status=$?
"$wineserver" -k >/dev/null 2>&1
cat "$log"
rm -f "$log"
exit "$status"

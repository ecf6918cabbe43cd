#!/usr/bin/env bash
# Runs one Windows program under wine on a private display and prefix and
# exits with its status.
#   wine_run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "$0")/wine_session.sh"
session_start
status=0
"$CARBOOK_WINE" "$@" || status=$?
exit "$status"

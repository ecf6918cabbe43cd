#!/usr/bin/env bash
# The wx backend's timers tick in the toolkit's event loops, and a dialog
# open over another holds the other's ticks (timer_probe.cpp says what it
# runs and checks).
#   timer_test.sh PROBE
set -euo pipefail
probe="$1"
source "$(dirname "$0")/xvfb_session.sh"
session_start
timeout 60 "$probe" || session_fail "the timers did not tick as they should"

#!/usr/bin/env bash
# The program's command line, run without a display: --help and --version
# answer and exit 0, anything else is a usage error (2), and a start
# without a display says so in one line and exits 1.
#   command_line_test.sh CARBOOK
set -euo pipefail
carbook="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME STATUS STDOUT_LINE1 STDERR -- ENV... -- ARGS...: stdout's first
# line and the whole of stderr are compared.
check() {
  local name="$1" want_status="$2" want_out="$3" want_err="$4" status=0
  shift 5
  local env=()
  while [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  shift
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "${env[@]}" "$carbook" "$@") >"$work/out" 2>"$work/err" ||
    status=$?
  local out err
  out="$(head -n1 "$work/out")"
  err="$(cat "$work/err")"
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    echo "FAIL $name: status $status (want $want_status)" >&2
    echo "  stdout: $out" >&2
    echo "  stderr: $err" >&2
    failed=1
  else
    echo "ok   $name"
  fi
}

no_display="carbook: cannot open the display (is DISPLAY set?)"
usage="Usage: carbook [--registry LOCATION] [--help | --version]"
check "no DISPLAY" 1 "" "$no_display" -- --
check "a display nobody serves" 1 "" "$no_display" -- DISPLAY=:4711 --
check "--help" 0 "$usage" "" -- -- --help
check "--version" 0 "carbook 1.0" "" -- -- --version
# A registry named on the command line or in the environment is opened
# only once a display is there: without one, nothing is tried.
check "--registry without a display" 1 "" "$no_display" -- -- --registry elsewhere
check "CARBOOK_REGISTRY without a display" 1 "" "$no_display" -- CARBOOK_REGISTRY=postgresql:///nowhere --
check "--registry and --help" 0 "$usage" "" -- -- --registry elsewhere --help
check "--registry without its location" 2 "" "carbook: --registry needs a location
$usage" -- -- --registry
check "--registry with an empty location" 2 "" "carbook: --registry needs a location
$usage" -- -- --registry "" --help
check "--registry twice" 2 "" "carbook: unknown argument '--registry'
$usage" -- -- --registry a --registry b
check "an unknown option" 2 "" "carbook: unknown argument '--bogus'
$usage" -- -- --bogus
check "a word" 2 "" "carbook: unknown argument 'datas'
$usage" -- -- datas
check "--version with more" 2 "" "carbook: unknown argument 'extra'
$usage" -- -- --version extra
# Nothing was written where it ran.
[ -z "$(ls -A "$work" | grep -v -x -e out -e err)" ] || {
  echo "FAIL the program left files in its working directory" >&2
  failed=1
}
exit $failed

#!/usr/bin/env bash
# Checks the distant office's link: brings one up in a temporary folder,
# measures the round trip from the office (20 pings, 20 SELECT 1 in one
# connection) idle and again with every core busy, requires each median
# within 55-90 ms (30 ms each way, plus what the machine adds), and takes the
# office down at the end, on failure too. Bench plumbing, run by hand, as root.
#   bench/distant_office_check.sh
set -euo pipefail
office="$(dirname "$0")/distant_office.sh"
low=55
high=90

tmp=$(mktemp -d)
chmod 755 "$tmp"
dir="$tmp/office"
load=""
finish() {
  local status=$?
  trap - EXIT
  trap '' INT TERM
  if [ -n "$load" ]; then
    kill "$load" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
  fi
  "$office" down "$dir" || status=1
  rmdir "$tmp" || status=1
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

dpkg-query -W -f='${Status}' stress-ng 2>/dev/null | grep -q "install ok installed" ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends stress-ng >/dev/null

"$office" up "$dir"
failed=0
# LABEL: one measurement, each median checked.
measure() {
  local label=$1 figures name ms
  figures=$("$office" rtt "$dir" 20)
  while read -r name ms; do
    if awk -v v="$ms" -v lo="$low" -v hi="$high" 'BEGIN { exit !(v >= lo && v <= hi) }'; then
      echo "$label: $name $ms ms"
    else
      echo "$label: $name $ms ms, outside $low-$high ms" >&2
      failed=$((failed + 1))
    fi
  done <<<"$figures"
}
measure idle
workers=$((2 * $(nproc)))
# Bounded by its own timeout, should this script be killed outright.
stress-ng --cpu "$workers" --timeout 60s >/dev/null 2>&1 &
load=$!
sleep 1
measure "under load ($workers CPU workers on $(nproc) cores)"
[ "$failed" -eq 0 ] || { echo "distant office check: $failed medians outside $low-$high ms" >&2; exit 1; }
echo "distant office check: every median within $low-$high ms"

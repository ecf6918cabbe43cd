#!/usr/bin/env bash
# Makes the wine prefix the Windows tests copy, once per build tree.
#   wine_prefix.sh WINE TEMPLATE
set -euo pipefail
wine=$1 template=$2
[ -f "$template/.ready" ] && exit 0
rm -rf "$template"
mkdir -p "$(dirname "$template")"
source "$(dirname "$0")/wine_session.sh"
session_start_display
export WINEPREFIX=$template
# No prompts to download Mono or Gecko: nothing here uses them.
"$wine" wineboot -i >"$session_dir/wineboot.log" 2>&1 || {
  cat "$session_dir/wineboot.log" >&2
  exit 1
}
"$(wine_server "$wine")" -w
touch "$template/.ready"
echo "wine prefix ready in $template"

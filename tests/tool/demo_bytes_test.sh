#!/usr/bin/env bash
# demo writes the same bytes with every build: these digests are those of the
# sample registry, and a build with another compiler, standard library or
# platform must give them too.
#   demo_bytes_test.sh CARBOOK_TOOL
set -euo pipefail
tool="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$tool" demo "$dir" >/dev/null
expected="543eea4b2f3184b7d5236a96d88d843bf65ab01466fb3d2be97da7713c116325  cars.bas
0758ab438090a6faca1d37ca100f2f4ea12bed13f58c3decd295a94bfc454a0b  districts.bas
cfbdf87ccf74e8fc5ccdfa7da0ed220b5138fba43dcae326fb6787cebdcfce2a  models.bas
50ff9fa765e586f9b94b952dad80938efa8486f53f23f3de48090240f491f4f7  stations.bas"
got="$(cd "$dir/datas" && sha256sum cars.bas districts.bas models.bas stations.bas)"
[ "$got" = "$expected" ] || { printf 'demo wrote other bytes:\n%s\n' "$got" >&2; exit 1; }
echo "demo: the sample's four tables, byte for byte"

#!/usr/bin/env bash
# A distant office on this machine: a PostgreSQL 15 server in a network
# namespace of its own, 30 ms away each way from a second namespace, the
# office, where the programs that use it run. Everything lives in DIR.
#
#   distant_office.sh up DIR        makes the two namespaces, the link and the
#                                   server, writes the server's libpq URI to
#                                   DIR/uri and prints it and the measured
#                                   round trips; what an earlier run left in
#                                   DIR is stopped and removed first
#   distant_office.sh down DIR      stops and removes all of it, also after an
#                                   up that failed halfway; safe to repeat
#   distant_office.sh exec DIR CMD  runs CMD in the office: the URI reaches
#                                   the server from there alone, and outside
#                                   the office its address is another network's
#   distant_office.sh rtt DIR [N]   prints "ping_ms MS" and "select_ms MS",
#                                   the medians of N (20) pings and of N
#                                   SELECT 1 in one connection, from the office
#
# The link: a tap device in each namespace. vde_switch, in the office, carries
# the office's tap; wirefilter, in the server's namespace, joins that switch to
# the server's tap and holds every frame 30 ms in each direction (the kernel
# here has no netem). Both neighbours' addresses are static, so no ARP crosses
# the link. The only addresses are the two ends of 10.213.0.0/30, and they
# exist only inside these namespaces. The server's database carbook is in
# WIN1251 with the C collation; its superuser carbook is trusted from the
# office's address and over the server's own socket, and from nowhere else.
# The server runs as nobody (uid 65534); the switch and the filter run as
# root, which alone may open /dev/net/tun here.
# Durability against a crash of the machine is off (fsync, full pages).
# Needs root, for the namespaces; installs the Debian packages it needs.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
delay_ms=30
office_ip=10.213.0.1
server_ip=10.213.0.2
office_mac=02:cb:d0:00:00:01
server_mac=02:cb:d0:00:00:02
user=carbook
database=carbook

usage() {
  echo "usage: distant_office.sh up|down|rtt DIR [N], or exec DIR CMD [ARGS...]" >&2
  exit 2
}
[ $# -ge 2 ] && [ -n "$2" ] || usage
verb=$1
dir=$(realpath -m -- "$2")
shift 2
marker="$dir/.carbook-distant-office"
# Names from the folder, so that two offices in two folders stand side by
# side and down finds everything even when the folder is gone.
tag=$(printf '%s' "$dir" | sha1sum | cut -c1-6)
office_ns="carbook-distant-$tag-office"
server_ns="carbook-distant-$tag-server"
office_tap="cbd$tag-o"
server_tap="cbd$tag-s"

fail() {
  echo "distant_office.sh: $*" >&2
  exit 1
}

ns_exists() { [ -e "/run/netns/$1" ]; }

# CMD as nobody, in namespace NS, with HOME in DIR.
as_nobody() {
  local ns=$1
  shift
  (cd "$dir" && HOME="$dir" ip netns exec "$ns" setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@")
}

install_needs() {
  local p missing=()
  for p in iproute2 iputils-ping vde-switch vde-wirefilter postgresql-15 postgresql-client-15; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq || fail "apt-get update failed, so ${missing[*]} cannot be installed"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Ends every process in namespace NS: only what this script or a command it
# ran there started is in it.
end_processes() {
  local ns=$1 pids _
  ns_exists "$ns" || return 0
  for _ in $(seq 50); do
    mapfile -t pids < <(ip netns pids "$ns")
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -TERM "${pids[@]}" 2>/dev/null || true
    sleep 0.1
  done
  kill -KILL "${pids[@]}" 2>/dev/null || true
  sleep 0.1
}

down() {
  # The server first, at once: a fast stop would wait for its clients.
  if [ -e "$dir/pg/data/postmaster.pid" ] && ns_exists "$server_ns"; then
    as_nobody "$server_ns" "$bin/pg_ctl" stop -D "$dir/pg/data" -m immediate -w -s >/dev/null 2>&1 || true
  fi
  local ns
  for ns in "$office_ns" "$server_ns"; do
    end_processes "$ns"
  done
  if ns_exists "$office_ns"; then ip -n "$office_ns" link del "$office_tap" 2>/dev/null || true; fi
  if ns_exists "$server_ns"; then ip -n "$server_ns" link del "$server_tap" 2>/dev/null || true; fi
  for ns in "$office_ns" "$server_ns"; do
    if ns_exists "$ns"; then ip netns del "$ns" || fail "namespace $ns could not be removed"; fi
  done
  [ -e "$dir" ] || return 0
  [ -e "$marker" ] || fail "$dir is not a distant office's folder; it is left as it is"
  rm -rf -- "$dir"
}

# NS TAP ADDRESS MAC PEER_ADDRESS PEER_MAC: one end of the link.
link_end() {
  local ns=$1 tap=$2 ip=$3 mac=$4 peer_ip=$5 peer_mac=$6
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip -n "$ns" tuntap add dev "$tap" mode tap
  ip -n "$ns" link set "$tap" address "$mac"
  ip -n "$ns" addr add "$ip/30" dev "$tap"
  ip -n "$ns" link set "$tap" up
  ip -n "$ns" neigh replace "$peer_ip" lladdr "$peer_mac" dev "$tap" nud permanent
}

link_up() {
  mkdir -p "$dir/net"
  link_end "$office_ns" "$office_tap" "$office_ip" "$office_mac" "$server_ip" "$server_mac"
  link_end "$server_ns" "$server_tap" "$server_ip" "$server_mac" "$office_ip" "$office_mac"
  ip netns exec "$office_ns" vde_switch --daemon --hub --tap "$office_tap" --sock "$dir/net/switch" \
    --pidfile "$dir/net/switch.pid" </dev/null >"$dir/net/switch.log" 2>&1 ||
    fail "vde_switch did not start: $(cat "$dir/net/switch.log")"
  ip netns exec "$server_ns" wirefilter --daemon --pidfile "$dir/net/wirefilter.pid" \
    -v "$dir/net/switch:tap://$server_tap" -d "$delay_ms" </dev/null >"$dir/net/wirefilter.log" 2>&1 ||
    fail "wirefilter did not start: $(cat "$dir/net/wirefilter.log")"
  ip netns exec "$office_ns" ping -q -c 1 -w 5 "$server_ip" >/dev/null ||
    fail "the server's address $server_ip does not answer from the office"
}

server_up() {
  local pg="$dir/pg"
  # The socket's path, DIR/pg/.s.PGSQL.5432, has to fit a Unix socket address.
  [ "${#pg}" -le 90 ] || fail "$dir is too long a path for the server's socket"
  mkdir -p "$pg"
  chown 65534:65534 "$pg"
  as_nobody "$server_ns" test -w "$pg" 2>/dev/null ||
    fail "uid 65534 cannot write to $pg: every folder above it must let others through"
  as_nobody "$server_ns" "$bin/initdb" -D "$pg/data" -U "$user" -A trust -E UTF8 --locale=C --no-sync \
    >"$pg/initdb.log" 2>&1 || fail "initdb failed: $(tail -n 20 "$pg/initdb.log")"
  # A quote in the path is doubled inside the setting's quotes.
  cat >>"$pg/data/postgresql.conf" <<EOF
listen_addresses = '$server_ip'
port = 5432
unix_socket_directories = '${pg//\'/\'\'}'
fsync = off
full_page_writes = off
EOF
  # Only the office's end of the link and the server's own socket.
  printf 'local all all trust\nhost all all %s/32 trust\n' "$office_ip" >"$pg/data/pg_hba.conf"
  as_nobody "$server_ns" "$bin/pg_ctl" start -D "$pg/data" -l "$pg/log" -w -s >/dev/null ||
    fail "the server did not start: $(tail -n 20 "$pg/log" 2>/dev/null)"
  as_nobody "$server_ns" "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg" -U "$user" -d postgres -c \
    "CREATE DATABASE $database ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0" >/dev/null ||
    fail "the database $database could not be made"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f\n", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }

rtt() {
  local n=${1:-20} uri ping_ms select_ms
  [[ $n =~ ^[1-9][0-9]*$ ]] || usage
  uri=$(cat "$dir/uri" 2>/dev/null) && ns_exists "$office_ns" || fail "$dir holds no distant office"
  # A lost ping is left out of the median, not a failure.
  ping_ms=$({ ip netns exec "$office_ns" ping -n -c "$n" -i 0.1 -w 30 "$server_ip" || true; } |
    sed -n 's/.* time=\([0-9.]*\) ms$/\1/p' | median)
  [ -n "$ping_ms" ] || fail "no ping from the office was answered"
  # One connection; psql times each statement from its sending to its answer.
  select_ms=$( (printf '%s\n' '\timing on'; for _ in $(seq "$n"); do echo 'SELECT 1;'; done) |
    PGCONNECT_TIMEOUT=10 ip netns exec "$office_ns" "$bin/psql" -X -q -t -A -v ON_ERROR_STOP=1 "$uri" |
    sed -n 's/^Time: \([0-9.]*\) ms$/\1/p' | median) || fail "SELECT 1 failed from the office"
  echo "ping_ms $ping_ms"
  echo "select_ms $select_ms"
}

# An up that ends otherwise than by its last line takes down what it started;
# a second interruption does not cut that short.
up_ended() {
  local status=$?
  trap - EXIT
  trap '' INT TERM
  if [ $status -ne 0 ]; then
    echo "distant_office.sh: up failed; stopping what it started" >&2
    down
  fi
  exit $status
}

up() {
  [ "$(id -u)" -eq 0 ] || fail "network namespaces need root"
  install_needs
  down
  # From here on, a failure or an interruption takes down what was started.
  trap up_ended EXIT
  trap 'exit 130' INT TERM
  mkdir -p "$dir"
  touch "$marker"
  chmod 755 "$dir"
  link_up
  server_up
  echo "postgresql://$user@$server_ip:5432/$database" >"$dir/uri"
  echo "distant office in $dir: server $(cat "$dir/uri"), $delay_ms ms each way"
  rtt 20 | sed 's/^/round trip /'
  trap - EXIT INT TERM
}

case "$verb" in
  up) [ $# -eq 0 ] || usage; up ;;
  down) [ $# -eq 0 ] || usage; down ;;
  rtt) [ $# -le 1 ] || usage; rtt "$@" ;;
  exec)
    [ $# -ge 1 ] || usage
    ns_exists "$office_ns" || fail "$dir holds no distant office"
    exec ip netns exec "$office_ns" "$@"
    ;;
  *) usage ;;
esac

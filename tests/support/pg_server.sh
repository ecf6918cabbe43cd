#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the tests, all in one folder DIR: the
# cluster in DIR/data, its log in DIR/log, its socket in DIR itself and, by
# default, no TCP at all. Every connection over that socket is trusted; the
# superuser the tests connect as is carbook_test. With --tcp it also listens
# on 127.0.0.1 (this machine's programs only, Windows ones under wine too),
# on a free port that DIR/port holds, and trusts connections from there,
# without SSL; its socket then has that port's number too (connect with
# host=DIR port=PORT). Run as root, the server runs as
# nobody (uid 65534): PostgreSQL refuses root, and nobody owns nothing else.
# Durability against a crash of the machine is off (fsync, full pages): the
# server starts and writes fast, and it lives only as long as the test run.
# Commits stay synchronous: without fsync that costs one write to the
# system's cache, and a server stopped at once keeps every commit it
# acknowledged, as a real one does (asynchronous, it lost them).
#
#   pg_server.sh start DIR [--tcp]
#                             a new server in DIR; what an interrupted run
#                             left there is stopped and removed first
#   pg_server.sh stop DIR     stops it at once and removes DIR; also after a
#                             start that failed halfway, or with no DIR
#   pg_server.sh halt DIR     stops it at once, as a crash would, keeping
#                             its cluster
#   pg_server.sh resume DIR   starts a halted server again
#   pg_server.sh watch DIR PID
#                             waits while process PID lives, then stops the
#                             server and removes DIR: run in the background
#                             beside a test that owns the server, it is
#                             stopped however that test ends, a crash too
#
# Only a folder holding the marker that start leaves (.carbook-pg-test) is
# ever removed.
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
usage() { echo "usage: pg_server.sh start DIR [--tcp] | stop|halt|resume DIR | watch DIR PID" >&2; exit 2; }
[ $# -ge 2 ] && [ -n "$2" ] || usage
tcp=0
owner=""
if [ $# -eq 3 ] && [ "$1" = start ] && [ "$3" = --tcp ]; then
  tcp=1
elif [ $# -eq 3 ] && [ "$1" = watch ] && [[ "$3" =~ ^[0-9]+$ ]]; then
  owner=$3
elif [ $# -ne 2 ]; then
  usage
fi
verb=$1
dir=$(realpath -m -- "$2")
marker="$dir/.carbook-pg-test"

fail() { echo "pg_server.sh: $*" >&2; exit 1; }

# Runs a command as the server's user, in DIR, with HOME there.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd "$dir" && HOME="$dir" setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@")
  else
    (cd "$dir" && HOME="$dir" "$@")
  fi
}

# The server's main process, from its pid file; empty when there is none.
postmaster() { head -n1 "$dir/data/postmaster.pid" 2>/dev/null || true; }

halt() {
  local pid
  pid=$(postmaster)
  [ -n "$pid" ] || return 0
  as_server "$bin/pg_ctl" stop -D "$dir/data" -m immediate -w -s && return 0
  # pg_ctl could not stop it (a server that does not answer): its main
  # process is killed, and its children end with it. A pid that a stale file
  # names may be another program's by now: only a postgres is killed.
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$bin/postgres" ] || kill -KILL "$pid"
  rm -f "$dir/data/postmaster.pid"
}

remove() {
  [ -e "$dir" ] || return 0
  if [ ! -e "$marker" ]; then
    rmdir -- "$dir" 2>/dev/null || fail "$dir is not a test server's folder; it is left as it is"
    return 0
  fi
  halt
  rm -rf -- "$dir"
}

resume() {
  as_server "$bin/pg_ctl" start -D "$dir/data" -l "$dir/log" -w -s >/dev/null ||
    fail "the server in $dir did not start: $(tail -n 20 "$dir/log" 2>/dev/null)"
}

start() {
  # The socket's path, DIR/.s.PGSQL.5432, has to fit a Unix socket address.
  [ "${#dir}" -le 90 ] || fail "$dir is too long a path for the server's socket"
  remove
  mkdir -p -- "$dir"
  touch -- "$marker"
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 -- "$dir"
    as_server test -w "$dir" 2>/dev/null ||
      fail "uid 65534 cannot write to $dir: every folder above it must let others through"
  fi
  as_server "$bin/initdb" -D "$dir/data" -U carbook_test -A trust -E UTF8 --locale=C --no-sync \
    >"$dir/initdb.log" 2>&1 || fail "initdb failed: $(tail -n 20 "$dir/initdb.log")"
  # A quote in the path is doubled inside the setting's quotes.
  cat >>"$dir/data/postgresql.conf" <<EOF
unix_socket_directories = '${dir//\'/\'\'}'
fsync = off
full_page_writes = off
EOF
  # Who may connect is written whole: the socket, and with --tcp this
  # machine's own address, nothing else.
  echo "local all all trust" >"$dir/data/pg_hba.conf"
  if [ "$tcp" -eq 0 ]; then
    echo "listen_addresses = ''" >>"$dir/data/postgresql.conf"
    resume
    return
  fi
  echo "host all all 127.0.0.1/32 trust" >>"$dir/data/pg_hba.conf"
  echo "listen_addresses = '127.0.0.1'" >>"$dir/data/postgresql.conf"
  listen_on_free_port
}

# A port that was free a moment ago may be taken before the server binds
# it: then the server does not start, and another port is tried.
listen_on_free_port() {
  local attempt port
  for attempt in 1 2 3 4 5; do
    [ "$attempt" -eq 1 ] || echo "pg_server.sh: port $port was taken meanwhile; trying another" >&2
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') ||
      fail "no free port could be found"
    # The last setting of a name in the file is the one that counts.
    echo "port = $port" >>"$dir/data/postgresql.conf"
    if as_server "$bin/pg_ctl" start -D "$dir/data" -l "$dir/log" -w -s >/dev/null; then
      echo "$port" >"$dir/port"
      return 0
    fi
    grep -q "could not bind" "$dir/log" 2>/dev/null || break
  done
  fail "the server in $dir did not start: $(tail -n 20 "$dir/log" 2>/dev/null)"
}

case "$verb" in
  start) start ;;
  stop) remove ;;
  halt) [ -e "$marker" ] || fail "$dir holds no test server"; halt ;;
  resume) [ -e "$marker" ] || fail "$dir holds no test server"; resume ;;
  watch)
    while kill -0 "$owner" 2>/dev/null; do sleep 1; done
    remove
    ;;
  *) fail "unknown verb $verb (start, stop, halt, resume or watch)" ;;
esac

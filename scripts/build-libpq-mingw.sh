#!/usr/bin/env bash
# Builds libpq, PostgreSQL's client library, for Windows
# (x86_64-w64-mingw32) from Debian's postgresql-15 source package, once.
# PREFIX (default build/libpq-mingw) then holds
#   bin/libpq.dll       the library, needing only Windows' own DLLs
#   lib/libpq.dll.a     its import library
#   include/            libpq-fe.h, postgres_ext.h, pg_config_ext.h
# and later runs reuse it: the script returns at once when PREFIX holds a
# finished build.
#
#   scripts/build-libpq-mingw.sh [PREFIX]
#
# Debian has no MinGW build of OpenSSL, Kerberos or LDAP, so the library is
# built without them: a connection asking for SSL (sslmode=require) fails
# with libpq's own message that SSL support is not compiled in. Windows'
# own login (SSPI) is always in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builder=build-libpq-mingw
source "$root/scripts/common.sh"
source "$root/scripts/mingw-source.sh"
mingw_prefix "${1:-$root/build/libpq-mingw}"
debian_source postgresql-15

build_dir=$src_root/build-libpq
rm -rf "$build_dir"
mingw_clear_prefix "$prefix"
mkdir -p "$build_dir"
cd "$build_dir"
# readline and zlib serve the server's programs only; libpq needs neither.
quiet configure.log "$source_dir/configure" --host="$mingw_host" CC="$mingw_host-gcc-posix" \
  --without-readline --without-zlib
# The library and what it is made of (src/port, src/common); its makefile
# builds the generated headers first.
quiet make.log make -C src/interfaces/libpq -j"$jobs"
install -D -m 755 src/interfaces/libpq/libpq.dll "$prefix/bin/libpq.dll"
# PostgreSQL names the import library libpq.a; MinGW's name for one is
# libpq.dll.a, which no one takes for a static library.
install -D -m 644 src/interfaces/libpq/libpq.a "$prefix/lib/libpq.dll.a"
install -D -m 644 -t "$prefix/include" "$source_dir/src/interfaces/libpq/libpq-fe.h" \
  "$source_dir/src/include/postgres_ext.h" src/include/pg_config_ext.h
touch "$prefix/.complete"
echo "libpq for $mingw_host installed in $prefix in $((SECONDS / 60)) min $((SECONDS % 60)) s"

#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests and benchmarks.
#
#   postgres-test-server.sh start STATE_FILE   initdb + pg_ctl start; writes the connection to STATE_FILE
#   postgres-test-server.sh stop STATE_FILE    stops the cluster named in STATE_FILE and removes it
#   postgres-test-server.sh crash STATE_FILE   stops it at once (-m immediate) as a failing server does,
#                                              keeping its folder for stop
#
# The cluster lives in a new folder under the temporary directory, runs as a non-root user
# (`postgres` when started by root), listens on a free port of 127.0.0.1 and on a socket in its
# folder, trusts local connections (or, with PG_TEST_PASSWORD set, asks every connection for a
# password, scram-sha-256, the administrator's being PG_TEST_PASSWORD) and keeps nothing durable.
# PG_TEST_MAX_CONNECTIONS raises its connection limit (60) for a load run; PG_TEST_SERVER_OPTIONS
# adds server options ("-c name=value ...").
# It holds a template database with the orafce extension that tests copy for each case. STATE_FILE
# gets name=value lines:
#   dir, host (the socket folder), port, user, template
set -euo pipefail

usage() {
  echo "usage: $0 start|stop|crash STATE_FILE" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action="$1"
state="$2"

bindir="${PG_BINDIR:-}"
if [ -z "$bindir" ]; then
  for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$candidate/initdb" ]; then
      bindir="$candidate"
      break
    fi
  done
fi
if [ -z "$bindir" ] && command -v initdb >/dev/null 2>&1; then bindir="$(dirname "$(command -v initdb)")"; fi
[ -n "$bindir" ] || { echo "PostgreSQL server programs (initdb, pg_ctl) not found" >&2; exit 1; }

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

state_value() {
  sed -n "s/^$1=//p" "$state" | head -n 1
}

stop_cluster() {
  [ -f "$state" ] || return 0
  local dir
  dir="$(state_value dir)"
  owner="$(stat -c %U "$dir" 2>/dev/null || echo postgres)"
  if [ -n "$dir" ] && [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" stop -D "$dir/data" -m fast -w >/dev/null 2>&1 ||
      as_owner "$bindir/pg_ctl" stop -D "$dir/data" -m immediate -w >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */kelmo-pg.*) rm -rf "$dir" ;;
  esac
  rm -f "$state"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_cluster() {
  stop_cluster
  if [ "$(id -u)" -eq 0 ]; then
    owner="${PG_TEST_OWNER:-postgres}"
    id "$owner" >/dev/null 2>&1 || { echo "user $owner not found to run the cluster" >&2; exit 1; }
  else
    owner="$(id -un)"
  fi
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/kelmo-pg.XXXXXX")"
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$dir"

  local auth=(--auth=trust)
  if [ -n "${PG_TEST_PASSWORD:-}" ]; then
    printf '%s\n' "$PG_TEST_PASSWORD" >"$dir/pwfile"
    [ "$(id -u)" -eq 0 ] && chown "$owner" "$dir/pwfile"
    auth=(--auth=scram-sha-256 --pwfile="$dir/pwfile")
  fi
  as_owner "$bindir/initdb" -D "$dir/data" --username=postgres "${auth[@]}" --encoding=UTF8 \
    --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }

  local port started=0
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 30000))
    port_in_use "$port" && continue
    if as_owner "$bindir/pg_ctl" start -D "$dir/data" -w -t 60 -l "$dir/server.log" \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir \
          -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=${PG_TEST_MAX_CONNECTIONS:-60} \
          -c shared_buffers=64MB ${PG_TEST_SERVER_OPTIONS:-}" >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  [ "$started" -eq 1 ] || { cat "$dir/server.log" >&2; rm -rf "$dir"; exit 1; }

  # The password reaches psql alone: the server itself never knows it (a connection it makes of its
  # own, dblink's, must ask as any other).
  local psql=(env PGPASSWORD="${PG_TEST_PASSWORD:-}" "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port"
    -U postgres)
  "${psql[@]}" -d postgres -c "CREATE DATABASE kelmo_template" >/dev/null
  "${psql[@]}" -d kelmo_template -c "CREATE EXTENSION orafce" >/dev/null ||
    { echo "the orafce extension is missing (Debian package postgresql-15-orafce)" >&2; exit 1; }

  mkdir -p "$(dirname "$state")"
  printf 'dir=%s\nhost=%s\nport=%s\nuser=postgres\ntemplate=kelmo_template\n' "$dir" "$dir" "$port" >"$state"
}

crash_cluster() {
  local dir
  dir="$(state_value dir)"
  owner="$(stat -c %U "$dir")"
  as_owner "$bindir/pg_ctl" stop -D "$dir/data" -m immediate -w >/dev/null
}

case "$action" in
  start) start_cluster ;;
  stop) stop_cluster ;;
  crash) crash_cluster ;;
  *) usage ;;
esac

# Sourced by the benchmark scripts (not run): start and stop profilehost for a run.
#   start_profilehost BIN_DIR WORK_DIR [profilehost arguments...]
# starts BIN_DIR/profilehost on a free port with its log in WORK_DIR/host.log and waits for it to listen;
# sets host_pid and port, or exits 1 with the log. stop_profilehost ends it (an orderly stop: every browser
# it started ends with it); calling it again does nothing.
start_profilehost() {
  local bin=$1 work=$2
  shift 2
  "$bin/profilehost" --listen 127.0.0.1:0 --data-dir "$work/profiles" "$@" >"$work/host.log" 2>&1 &
  host_pid=$!
  local address=""
  for _ in $(seq 150); do
    address=$(sed -n 's/^profilehost listening on \(http:\/\/.*\)$/\1/p' "$work/host.log" | head -n 1)
    if [ -n "$address" ] || ! kill -0 "$host_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  [ -n "$address" ] || { echo "profilehost did not start" >&2; cat "$work/host.log" >&2; exit 1; }
  port=${address##*:}
}

stop_profilehost() {
  if [ -n "${host_pid:-}" ] && kill -0 "$host_pid" 2>/dev/null; then
    kill -TERM "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
  fi
}

# shellcheck shell=bash
# Sourced by the speech scripts. Starts a private speech-dispatcher in
# XDG_RUNTIME_DIR, its log in LOG, and sets daemon_pid.
#   start_daemon LOG
start_daemon() {
  local dir=$XDG_RUNTIME_DIR/speech-dispatcher
  mkdir -p "$dir"
  speech-dispatcher -d -t 0 -S "$dir/speechd.sock" -P "$dir/pid" >"$1" 2>&1
  for _ in $(seq 50); do [[ -S $dir/speechd.sock && -s $dir/pid ]] && break; sleep 0.1; done
  # shellcheck disable=SC2034 # read by the script that sources this
  daemon_pid=$(cat "$dir/pid")
  # Lets the daemon's output module finish starting before the first text.
  spd-say -w "ready" >/dev/null 2>&1 || true
}

# Sourced by the audio scripts that hold the probe until they are done with it.
# start_probe ARGS... runs "$probe" ARGS (under a timeout, with $work/out and
# $work/err) on stdin from the fifo $work/go, which fd 4 holds open, and waits
# until the probe says "playing". probe_job is the job's pid (the timeout's),
# probe_pid the probe's own. Closing fd 4 lets the probe end.
start_probe() {
  mkfifo "$work/go"
  timeout 120 "$probe" "$@" <"$work/go" >"$work/out" 2>"$work/err" &
  probe_job=$!
  exec 4>"$work/go"
  for _ in $(seq 300); do
    grep -q '^playing$' "$work/out" && break
    kill -0 "$probe_job" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^playing$' "$work/out" || { echo "FAIL: the probe did not play: $(cat "$work/err")"; exit 1; }
  probe_pid=$(pgrep -P "$probe_job" -x audio_probe)
}

#!/usr/bin/env bash
# Announcements of the real program through the real voxlet, heard on the
# audio server:   interrupting_speech.sh espeak|dispatcher
# Four keys 250 ms apart (Tab, F4, Tab, F3). With --speech=interrupt only the
# last text is spoken whole and nothing of the others goes on after it
# begins; without the option, and under --strict, all four are spoken. Each
# text is first spoken alone in the same run, and the expectations are made
# of those measures.
# espeak: no Speech Dispatcher runs, so voxlet uses its embedded engine.
# dispatcher: starts a daemon in the private runtime folder first.
source "$TF_SOURCE/e2e/lib/common.sh"
source "$TF_SOURCE/e2e/speech/speech_daemon.sh"

engine=$1
measure=$TF_SOURCE/e2e/speech/speech_measure.py
program=$WORK/program
daemon_pid=

cleanup() {
  e2e_cleanup
  if [[ -n $daemon_pid ]]; then
    kill "$daemon_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
  fi
}
trap cleanup EXIT


# Waits until the recording RAW has been silent for 1.5 s (at most 60 s).
wait_quiet() {
  for _ in $(seq 120); do
    python3 "$measure" quiet "$1" 1.5 && return 0
    sleep 0.5
  done
  fail "the speech in $1 never ended"
}

# Records while pressing KEYS 250 ms apart, until the speech has ended; sets
# MEASURE to speech_measure.py's "span after energy energy_after", the mark
# being the recording's size just after the last key.
#   take NAME KEYS...
take() {
  local raw=$WORK/$1.raw mark
  shift
  parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=22050 --channels=1 "$raw" &
  local recorder=$!
  sleep 0.5
  while (($#)); do
    xdotool key "$1"
    shift
    (($#)) && sleep 0.25
  done
  mark=$(stat -c %s "$raw")
  sleep 0.5
  wait_quiet "$raw"
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  MEASURE=$(python3 "$measure" "$raw" "$mark")
}

# Starts tonefield with ARGS on a board of two silent files, so that only
# speech is heard, and lets its start-up announcement end.
start_program() {
  [[ -n $TF_PID ]] && { kill "$TF_PID"; wait "$TF_PID" 2>/dev/null || true; TF_PID=; }
  start_tonefield "$program" "$@"
  sleep 1
  local raw=$WORK/startup.raw
  parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=22050 --channels=1 "$raw" &
  local recorder=$!
  wait_quiet "$raw"
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
}

# Speaks each of ALONE's keys by itself, then BURST's keys 250 ms apart, and
# judges the four as MODE (interrupt or queue) wants them; WHEN names the case.
#   burst MODE WHEN "ALONE..." "BURST..."
burst() {
  local mode=$1 when=$2 key
  : >"$WORK/alone"
  for key in $3; do
    take "alone" "$key"
    note "$when, $key alone: $MEASURE (span, after the key, energy, energy after)"
    echo "$key $MEASURE" >>"$WORK/alone"
  done
  # shellcheck disable=SC2086 # the keys are words
  take burst $4
  note "$when, $4: $MEASURE"
  python3 -c "$JUDGE" "$mode" "$engine" "$MEASURE" "$4" <"$WORK/alone" || fail "$when"
}

# The verdict on the four keys from what each text did alone (on stdin).
# interrupt: after the last key its text is heard whole (for at least its own
# span alone), and no longer after the key than it was alone, plus half the
# shortest earlier text; the energy heard after the last key is its own and
# less than half the smallest earlier text's besides; in all, less than the
# four texts' energy less the largest earlier one's.
# queue: every text is heard whole: the energy is the four texts' energy
# alone, within half the smallest of them either way; through the daemon,
# which speaks one text after another, the span is at least the sum of their
# spans less half the shortest.
JUDGE='
import sys
mode, engine, measure, keys = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split()
alone = {k: [float(v) for v in rest] for k, *rest in (line.split() for line in sys.stdin)}
span, after, energy, energy_after = (float(v) for v in measure.split())
texts = [alone[k] for k in keys]
last, earlier = texts[-1], texts[:-1]
sum_span, sum_energy = sum(t[0] for t in texts), sum(t[2] for t in texts)
faults = []
if mode == "interrupt":
    if after < last[0]:
        faults.append(f"the last text was cut: {after} s after its key, {last[0]} s alone")
    if after > last[1] + min(t[0] for t in earlier) / 2:
        faults.append(f"speech went on after the last key: {after} s, {last[1]} s alone")
    if energy_after > last[2] + min(t[2] for t in earlier) / 2:
        faults.append(f"more than the last text after its key: energy {energy_after}, {last[2]} alone")
    if energy >= sum_energy - max(t[2] for t in earlier):
        faults.append(f"the earlier texts were spoken: energy {energy}, the four alone {sum_energy}")
else:
    if abs(energy - sum_energy) > min(t[2] for t in texts) / 2:
        faults.append(f"energy {energy}, not the four texts\x27 {sum_energy}")
    if engine == "dispatcher" and span < sum_span - min(t[0] for t in texts) / 2:
        faults.append(f"{span} s audible, less than the four texts\x27 {sum_span} s")
print(f"-- the four alone: spans {sum_span:.3f} s, energy {sum_energy:.4f}")
for f in faults:
    print("FAIL:", f, file=sys.stderr)
sys.exit(1 if faults else 0)
'

make_program_folder "$program" real
for name in a b; do sox -n -r 48000 -c 2 -b 16 "$program/$name.wav" trim 0 2; done
[[ $engine == dispatcher ]] && start_daemon "$WORK/daemon.log"

start_program --speech=interrupt
burst interrupt "--speech=interrupt" "Tab F4 F3" "Tab F4 Tab F3"
# F10 switches back to waiting.
take f10 F10
burst queue "after F10" "Tab F4 F3" "Tab F4 Tab F3"
take f10 F10
burst interrupt "after F10 again" "Tab F4 F3" "Tab F4 Tab F3"

start_program
burst queue "without --speech=interrupt" "Tab F4 F3" "Tab F4 Tab F3"

# --strict keeps announcements waiting; the orientation keys say nothing
# there, so the selection speaks: "a selected", "a removed, 0".
start_program --strict --speech=interrupt
burst queue "under --strict" "Return shift+Return" "Return shift+Return Return shift+Return"

xdotool key Escape
wait_tonefield_ended 5
echo "interrupting_speech $engine: ok"

#!/usr/bin/env bash
# Runs voxlet for real through one engine and checks what the audio server
# hears.   voxlet_speaks.sh espeak|dispatcher
# espeak: no Speech Dispatcher runs, so voxlet uses its embedded engine.
# dispatcher: starts a daemon in the private runtime folder first.
set -euo pipefail
engine=$1
voxlet=$TF_BUILD/bin/voxlet
here=$(dirname "$0")
# shellcheck source=e2e/speech/speech_daemon.sh
source "$here/speech_daemon.sh"
work=$(mktemp -d)
daemon_pid=
failures=0

cleanup() {
  if [[ -n $daemon_pid ]]; then
    kill "$daemon_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }


# Records the sink while voxlet runs with one argument; sets status, out and
# span ("seconds peak") and the players that the audio server saw.
speak_recorded() {
  local raw=$work/take.raw
  parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=22050 --channels=1 \
    "$raw" &
  local recorder=$!
  sleep 0.3
  status=0
  "$voxlet" "$@" >"$work/out" 2>"$work/err" &
  local speaker=$!
  players=
  while kill -0 "$speaker" 2>/dev/null; do
    players+=$(pactl list sink-inputs 2>/dev/null |
      sed -n 's/.*application.process.binary = "\(.*\)"/\1/p' | tr '\n' ' ')
    sleep 0.05
  done
  wait "$speaker" || status=$?
  players=$(tr ' ' '\n' <<<"$players" | sort -u | tr '\n' ' ')
  sleep 0.5
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  out=$(cat "$work/out")
  span=$(python3 "$here/audio_span.py" "$raw")
}

# Records the sink while two voxlets speak, the second started 100 ms after
# the first; sets status, status2 and span.
speak_pair_recorded() {
  local raw=$work/pair.raw
  parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=22050 --channels=1 \
    "$raw" &
  local recorder=$!
  sleep 0.3
  "$voxlet" "$1" 2>"$work/err" &
  local first=$!
  sleep 0.1
  "$voxlet" "$2" 2>"$work/err2" &
  local second=$!
  status=0
  status2=0
  wait "$first" || status=$?
  wait "$second" || status2=$?
  sleep 0.5
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  span=$(python3 "$here/audio_span.py" "$raw")
}

# Records the sink while voxlet speaks a long text that is ended with SIGTERM
# after $2 seconds; sets status and span.
speak_stopped_recorded() {
  local raw=$work/stopped.raw
  parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=22050 --channels=1 \
    "$raw" &
  local recorder=$!
  sleep 0.3
  "$voxlet" "$1" 2>"$work/err" &
  local speaker=$!
  sleep "$2"
  kill -TERM "$speaker"
  status=0
  wait "$speaker" || status=$?
  sleep 1.5
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  span=$(python3 "$here/audio_span.py" "$raw")
}

seconds() { echo "${span% *}"; }
audible() { python3 -c "import sys; sys.exit(0 if float('$(seconds)') > 0 else 1)"; }
longer() { python3 -c "import sys; sys.exit(0 if $1 > $2 else 1)"; }

[[ $engine == dispatcher ]] && start_daemon "$work/daemon.log"
[[ $engine == dispatcher ]] && expected_player=speech-dispatcher || expected_player=voxlet

speak_recorded "100,2,Showing all, 12 files"
long=$(seconds)
echo "Showing all, 12 files: status $status, audible $long s, players: $players"
((status == 0)) || fail "voxlet ended with $status: $(cat "$work/err")"
[[ -z $out ]] || fail "voxlet printed: $out"
[[ " $players " == *" $expected_player "* ]] || fail "not spoken by $expected_player"
[[ $engine == espeak && " $players " == *" speech-dispatcher "* ]] && fail "spoken by a daemon"
longer "$long" 1.0 && longer 4.0 "$long" || fail "implausible length $long s"

speak_recorded "100,2,Showing all"
short=$(seconds)
echo "Showing all: status $status, audible $short s"
((status == 0)) || fail "voxlet ended with $status"
longer "$short" 0.3 || fail "'Showing all' not heard"
longer "$long" "$(python3 -c "print($short + 0.4)")" || fail "text cut at its comma"

# Several arguments are joined with blanks, as one argument text.
speak_recorded 100,2,Showing all, 12 files
echo "joined arguments: status $status, audible $(seconds) s"
((status == 0)) && longer "$(seconds)" "$(python3 -c "print($short + 0.4)")" ||
  fail "joined arguments not spoken whole"

speak_recorded "100,2,"
echo "empty text: status $status, audible $(seconds) s"
((status == 0)) || fail "empty text ended with $status"
audible && fail "empty text made a sound"

for malformed in "Hi" "100,Hi" ",2,Hi" "100,2" "abc,2,Hi" "100,x,Hi"; do
  speak_recorded "$malformed"
  echo "'$malformed': status $status, audible $(seconds) s"
  ((status != 0)) || fail "'$malformed' ended with 0"
  [[ -z $out ]] || fail "'$malformed' printed: $out"
  audible && fail "'$malformed' made a sound"
done

# Ended while it speaks, voxlet silences its text, also one the daemon holds:
# nothing is heard beyond the moment of the signal and a short cancel.
counting_long="100,2,One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"
stop_after_s=1.5
cancel_s=1.0
speak_stopped_recorded "$counting_long" "$stop_after_s"
echo "stopped after $stop_after_s s: status $status, audible $(seconds) s"
((status == 143)) || fail "a stopped voxlet ended with $status"
longer "$(python3 -c "print($stop_after_s + $cancel_s)")" "$(seconds)" ||
  fail "speech went on for $(seconds) s after a stop at $stop_after_s s"

if [[ $engine == dispatcher ]]; then
  # A newer announcement neither cancels nor overlaps an older one: the
  # daemon speaks both whole, one after the other. The older is long enough
  # that the newer waits behind it for longer than its own time limit.
  counting="100,2,One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four"
  speak_recorded "$counting"
  counted=$(seconds)
  echo "counting: status $status, audible $counted s"
  ((status == 0)) || fail "counting ended with $status"
  # The daemon pauses 0.19-0.27 s between two texts (measured, idle and
  # under a parallel build); a cut, a dropped or an overlapping text loses at
  # least the 0.5 s of "Showing all", a repeated one adds as much.
  pair_shorter_s=0.1
  pair_gap_s=0.6
  speak_pair_recorded "$counting" "100,2,Showing all"
  sum=$(python3 -c "print(round($counted + $short, 3))")
  echo "pair 100 ms apart: status $status $status2, audible $(seconds) s, alone $counted + $short = $sum s"
  ((status == 0 && status2 == 0)) || fail "the pair ended with $status and $status2"
  longer "$(seconds)" "$(python3 -c "print($sum - $pair_shorter_s)")" ||
    fail "the pair is heard for less than the sum of its parts: one was cut or overlapped"
  longer "$(python3 -c "print($sum + $pair_gap_s)")" "$(seconds)" ||
    fail "the pair is heard for more than the sum of its parts and a pause"

  # A daemon without an audio server never ends its speech: voxlet gives up
  # after its time limit (5 s plus 0.2 s per byte, from when its text
  # begins) and fails.
  mute=$XDG_RUNTIME_DIR/mute
  mkdir -m 700 -p "$mute/speech-dispatcher"
  PULSE_SERVER=unix:/nonexistent XDG_RUNTIME_DIR=$mute speech-dispatcher -d -t 0 \
    -S "$mute/speech-dispatcher/speechd.sock" -P "$mute/speech-dispatcher/pid" >/dev/null 2>&1
  for _ in $(seq 50); do [[ -s $mute/speech-dispatcher/pid ]] && break; sleep 0.1; done
  started=$(date +%s.%N)
  status=0
  XDG_RUNTIME_DIR=$mute "$voxlet" "100,2,Hi" 2>/dev/null || status=$?
  waited=$(python3 -c "print(round($(date +%s.%N) - $started, 2))")
  kill "$(cat "$mute/speech-dispatcher/pid")"
  echo "stuck daemon: status $status after $waited s"
  ((status != 0)) || fail "voxlet reported success from a stuck daemon"
  longer "$waited" 5.0 && longer 8.0 "$waited" || fail "time limit not kept: $waited s"
elif locale -a | grep -qix 'de_DE.utf-\?8'; then
  # A decimal comma locale still reads the fields that Tonefield sends.
  LC_ALL=de_DE.UTF-8 speak_recorded "100,2,Showing all"
  echo "de_DE: status $status, audible $(seconds) s"
  ((status == 0)) && audible || fail "not spoken under de_DE.UTF-8"
fi

((failures == 0)) && echo "PASS" || exit 1

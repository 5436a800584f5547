#!/usr/bin/env bash
# Tonefield with parts of the system missing. Without voxlet in the program
# folder it works on, silent: keys still change the board and what plays, and
# each announcement that could not start leaves one line on stderr. With the
# real voxlet and no speech service running, the announcement is still heard.
# Where no single-copy lock can be made, it starts and says why, once.
source "$TF_SOURCE/e2e/lib/common.sh"

louder() { python3 -c "import sys; sys.exit(0 if ($1) > ($2) else 1)"; }
key() {
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.15
  done
}
# Checks that FREQUENCY plays at full level on the current cell.
expect_playing() {
  local l r
  sleep 0.3
  record 1.2 "$WORK/capture.raw"
  read -r l r <<<"$(tone_level "$WORK/capture.raw" "$1")"
  note "$2: $1 Hz at $l/$r dB"
  louder "$l" -9 && louder "$r" -9 || fail "$2: $1 Hz does not play"
}

# --- No voxlet. ---
dir=$WORK/no-voxlet
make_program_folder "$dir" recording
rm "$dir/voxlet"
# Laid out as (1,1) a, (2,1) b, (3,1) c, (1,2) d, (2,2) the odd name, which
# holds a newline and a terminal escape; the start lies on (2,2).
odd=$'e\nf\e[31m'
sine_wav "$dir/a.wav" 440 1
sine_wav "$dir/b.wav" 660 1
sine_wav "$dir/c.wav" 990 1
sine_wav "$dir/d.wav" 1320 1
sine_wav "$dir/$odd.wav" 1760 1
start_tonefield "$dir"
expect_playing 1760 "at the start"
key Left
expect_playing 1320 "Left"
key Up
expect_playing 440 "Up"
key Return
sleep 0.2
got=$(xclip -selection clipboard -o -t text/uri-list | tr -d '\r')
[[ $got == "file://$dir/a.wav" ]] || fail "Return put on the clipboard: $got"
key b
xdotool click 3
expect_playing 660 "B, then a right click"
key space Return
sleep 0.2
got=$(xclip -selection clipboard -o -t text/uri-list | tr -d '\r' | python3 -c '
import sys, urllib.parse
sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(sys.stdin.buffer.read()[7:]))')
[[ $got == "$dir/$odd.wav" ]] || fail "Return on the odd name put on the clipboard: $got"
key Escape
wait_tonefield_ended 3

# One line for each announcement, control bytes written as escapes.
prefix="tonefield: cannot start $dir/voxlet; not spoken: "
expected=$(printf "$prefix%s\n" 'Showing all, 5 files' 'a selected' 'Starting with B, 1 files' \
  'Showing all, 5 files' 'e\x0af\x1b[31m selected' 'Goodbye')
got=$(cat "$dir/stderr")
[[ $got == "$expected" ]] || fail "stderr without voxlet:
$got
expected:
$expected"
note "$(wc -l <"$dir/stderr") stderr lines, one per announcement"
[[ ! -e $dir/spoken ]] || fail "something spoke"

# --- The real voxlet, no speech service: its own engine speaks. ---
dir=$WORK/no-service
make_program_folder "$dir" real
[[ ! -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] || fail "a speech service runs"
timeout 30 parecord -d cap.monitor --latency-msec=20 --raw --format=s16le --rate=48000 \
  --channels=2 "$WORK/speech.raw" &
recorder=$!
sleep 0.3
start_tonefield "$dir"  # an empty board: the one sound is "Showing all, 0 files"
players=
for _ in $(seq 40); do
  players+=$(pactl list sink-inputs 2>/dev/null |
    sed -n 's/.*application.process.binary = "\(.*\)"/\1/p' | tr '\n' ' ')
  sleep 0.05
done
sleep 1
kill -INT "$recorder"
wait "$recorder" 2>/dev/null || true
xdotool key Escape
wait_tonefield_ended 3
players=$(tr ' ' '\n' <<<"$players" | sort -u | tr '\n' ' ')
peak=$(python3 -c '
import array, sys
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read())
print(max(map(abs, a)) if a else 0)' "$WORK/speech.raw")
note "no service: peak $peak of 32767, players: $players"
((peak > 1000)) || fail "the start-up announcement was not heard"
[[ " $players " == *" voxlet "* ]] || fail "voxlet did not play: $players"
[[ " $players " != *" speech-dispatcher "* ]] || fail "a speech service was started"
# --- A runtime folder that is a regular file: no lock can be made there. ---
# (Qt makes a missing runtime folder itself, which would then allow the lock.)
dir=$WORK/no-lock
make_program_folder "$dir" recording
sine_wav "$dir/a.wav" 440 1
runtime=$WORK/runtime-file
touch "$runtime"
server=unix:$XDG_RUNTIME_DIR/pulse/native
XDG_RUNTIME_DIR=$runtime PULSE_SERVER=$server start_tonefield "$dir"
key Left
expect_playing 440 "without a lock, Left"
kill -0 "$TF_PID" || fail "tonefield ended without a lock: $(cat "$dir/stderr")"
[[ $(spoken "$dir") == "100,2,Showing all, 1 files" ]] || fail "it announced: $(spoken "$dir")"
expected="tonefield: no single-copy check: cannot open $runtime/tonefield-${DISPLAY//[^a-zA-Z0-9.-]/_}.lock: Not a directory"
# Qt may warn about the folder too; Tonefield says one line.
got=$(grep '^tonefield:' "$dir/stderr" || true)
note "without a lock, stderr: $got"
[[ $got == "$expected" ]] || fail "stderr does not hold just: $expected"
xdotool key Escape
wait_tonefield_ended 3
echo "degraded: ok"

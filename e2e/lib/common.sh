# Helpers for the end-to-end scripts; they run inside scripts/with-desktop.sh.
# shellcheck shell=bash
set -euo pipefail

: "${TF_BUILD:?TF_BUILD names the build folder}"
: "${TF_SOURCE:?TF_SOURCE names the source folder}"
E2E_LIB=$TF_SOURCE/e2e/lib
WORK=$(mktemp -d "${TONEFIELD_DESKTOP:-/tmp}/e2e.XXXXXX")
# The program keeps its sound descriptions here, never in the real home.
export XDG_CACHE_HOME=$WORK/cache
TF_PID=
# TF_CAPTION, TF_NO_DEVICE_TITLE and the other texts the program shows.
# shellcheck source=/dev/null
source "$TF_BUILD/generated/program_texts.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
note() { echo "-- $*"; }

e2e_cleanup() {
  [[ -n $TF_PID ]] && kill "$TF_PID" 2>/dev/null || true
  pkill -f "$WORK/" 2>/dev/null || true
}
trap e2e_cleanup EXIT

# Makes a program folder DIR holding copies of tonefield and voxlet. With
# "recording", voxlet is a stand-in that appends its argument text,
# NUL-ended, to DIR/spoken: make_program_folder DIR [real|recording]
make_program_folder() {
  python3 "$E2E_LIB/program_folder.py" "$1" "$TF_BUILD/bin" "${2:-real}"
}

# Writes a sine WAV: sine_wav PATH FREQUENCY [SECONDS] [RATE] [AMPLITUDE]
sine_wav() {
  python3 "$E2E_LIB/wav_files.py" sine "$1" "$2" "${3:-2}" "${4:-48000}" "${5:-0.5}"
}

# Starts the tonefield of DIR with ARGS, its output in DIR/stdout and
# DIR/stderr, and waits for its main window to show; sets TF_PID and
# TF_WINDOW. The caption tells the main window from Qt's hidden ones.
#   start_tonefield [--cwd FOLDER] [--no-window] DIR [ARGS...]
# --cwd runs it in FOLDER instead of DIR; --no-window returns at once, for a
# program that is not to show its main window.
start_tonefield() {
  local cwd= wait_window=yes main=(--onlyvisible --name '^Tonefield \(')
  while (($#)); do
    case $1 in
      --cwd) cwd=$2; shift 2 ;;
      --no-window) wait_window=no; shift ;;
      *) break ;;
    esac
  done
  local dir=$1
  shift
  launch_tonefield "${cwd:-$dir}" "$dir" "$@"
  TF_WINDOW=
  [[ $wait_window == yes ]] || return 0
  await_tonefield 100 "$dir" quiet xdotool search --pid "$TF_PID" "${main[@]}" ||
    fail "no tonefield window"
  TF_WINDOW=$(xdotool search --pid "$TF_PID" "${main[@]}" | head -n1)
  [[ -n $TF_WINDOW ]] || fail "no tonefield window"
  sleep 0.5
}

# Runs the tonefield of DIR with ARGS in FOLDER, its output in DIR/stdout and
# DIR/stderr, and sets TF_PID: launch_tonefield FOLDER DIR [ARGS...]
launch_tonefield() {
  local cwd=$1 dir=$2
  shift 2
  (cd "$cwd" && exec "$dir/tonefield" "$@" >"$dir/stdout" 2>"$dir/stderr") &
  TF_PID=$!
}

# Runs COMMAND with its output thrown away: quiet COMMAND...
quiet() { "$@" >/dev/null 2>&1; }

# Tries COMMAND every 0.1 s, up to TRIES times, while the tonefield of DIR
# runs; returns 1 if it never succeeds, fails if the program ends first:
# await_tonefield TRIES DIR COMMAND...
await_tonefield() {
  local tries=$1 dir=$2
  shift 2
  for _ in $(seq "$tries"); do
    "$@" && return 0
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended at start: $(cat "$dir/stderr")"
    sleep 0.1
  done
  return 1
}

# Prints the id of the visible window whose name is exactly NAME, waiting up
# to SECONDS: wait_for_window NAME [SECONDS]
wait_for_window() {
  local name=$1 seconds=${2:-10} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^$(sed 's/[][().^$*+?{}|\\]/\\&/g' <<<"$name")\$" 2>/dev/null | head -1 || true)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to SECONDS for PID, a child of this shell, to end and sets
# exit_status to its status; returns 1 if it still runs: wait_for_exit PID [SECONDS]
wait_for_exit() {
  local pid=$1 seconds=${2:-5}
  for _ in $(seq $((seconds * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_status=0
      wait "$pid" || exit_status=$?
      [[ $pid != "$TF_PID" ]] || TF_PID=
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Waits up to SECONDS for tonefield to end; fails if it does not.
wait_tonefield_ended() {
  local seconds=${1:-3}
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$TF_PID" 2>/dev/null || { wait "$TF_PID" 2>/dev/null || true; TF_PID=; return 0; }
    sleep 0.1
  done
  fail "tonefield still runs after ${seconds}s"
}

# Records the null sink for SECONDS into FILE (raw s16le, 48 kHz, stereo).
record() {
  timeout 30 parecord -d cap.monitor --latency-msec=20 --raw --format=s16le \
    --rate=48000 --channels=2 "$2" &
  local rec=$!
  sleep "$1"
  kill -INT "$rec" 2>/dev/null || true
  wait "$rec" 2>/dev/null || true
}

# Prints the level in dBFS of FREQUENCY in each channel: "left right".
tone_level() { python3 "$E2E_LIB/tone_level.py" "$1" "$2"; }

# The announcements the recording voxlet received, one a line.
spoken() { tr '\0' '\n' <"$1/spoken" 2>/dev/null || true; }

# Presses KEY and prints the one text it made voxlet speak into DIR's
# recording, waiting up to 10 s for it; fails on none or more than one.
#   say_in DIR KEY
say_in() {
  local dir=$1 key=$2 before after
  before=$(spoken "$dir" | wc -l)
  xdotool key "$key"
  for _ in $(seq 100); do
    sleep 0.1
    after=$(spoken "$dir" | wc -l)
    ((after > before)) && break
  done
  sleep 0.3
  after=$(spoken "$dir" | wc -l)
  ((after == before + 1)) || fail "$key spoke $((after - before)) texts"
  spoken "$dir" | tail -n1 | sed 's/^100,2,//'
}

# Fails unless KEY makes the calling script's say KEY print TEXT.
#   expect_say KEY TEXT
expect_say() {
  local got
  got=$(say "$1")
  note "$1: $got"
  [[ $got == "$2" ]] || fail "$1 said '$got', not '$2'"
}

# Prints how PID reaches a PipeWire server: native, pulse or none.
stream_client() { python3 "$E2E_LIB/stream_client.py" "$1"; }

# On the PipeWire desktop, fails unless PID plays through its own PipeWire
# stream (Tonefield's own, not one through the PulseAudio service).
expect_native_stream() {
  [[ ${TONEFIELD_AUDIO_SERVER:-} == pipewire ]] || return 0
  local kind
  kind=$(stream_client "$1")
  note "stream of $1 on PipeWire: $kind"
  [[ $kind == native ]] || fail "the stream is '$kind', not a native PipeWire stream"
}

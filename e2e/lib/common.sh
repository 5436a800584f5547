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
TF_CAPTION="Tonefield (v0.1 beta) - by Veltane"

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
# NUL-ended, to DIR/spoken.
make_program_folder() {
  local dir=$1 voxlet=${2:-real}
  mkdir -p "$dir"
  cp "$TF_BUILD/bin/tonefield" "$dir/"
  if [[ $voxlet == recording ]]; then
    cat >"$dir/voxlet" <<'SH'
#!/bin/sh
# Holds a lock while appending: printf may write a text with a newline in
# two pieces, which another stand-in could split.
dir=$(dirname "$0")
exec 9>>"$dir/spoken.lock"
flock 9
printf '%s\0' "$*" >>"$dir/spoken"
SH
    chmod +x "$dir/voxlet"
  else
    cp "$TF_BUILD/bin/voxlet" "$dir/"
  fi
}

# Writes a sine WAV: sine_wav PATH FREQUENCY [SECONDS] [RATE] [AMPLITUDE]
sine_wav() {
  sox -n -r "${4:-48000}" -c 1 -b 16 "$1" synth "${3:-2}" sine "$2" vol "${5:-0.5}"
}

# Starts the tonefield of DIR, with ARGS, and waits for its main window to
# show; sets TF_PID and TF_WINDOW. The caption tells the main window from Qt's
# hidden ones: start_tonefield DIR [ARGS...]
start_tonefield() {
  local dir=$1 main=(--onlyvisible --name '^Tonefield \(')
  (cd "$dir" && exec ./tonefield "${@:2}" >"$dir/stdout" 2>"$dir/stderr") &
  TF_PID=$!
  for _ in $(seq 100); do
    xdotool search --pid "$TF_PID" "${main[@]}" >/dev/null 2>&1 && break
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended at start: $(cat "$dir/stderr")"
    sleep 0.1
  done
  TF_WINDOW=$(xdotool search --pid "$TF_PID" "${main[@]}" | head -n1)
  [[ -n $TF_WINDOW ]] || fail "no tonefield window"
  sleep 0.5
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

# Prints how PID reaches a PipeWire server: native, pulse or none.
stream_client() { python3 "$E2E_LIB/stream_client.py" "$1"; }

# On the PipeWire desktop, fails unless PID plays through its own PipeWire
# stream (SDL's pipewire driver, not the PulseAudio service).
expect_native_stream() {
  [[ ${TONEFIELD_AUDIO_SERVER:-} == pipewire ]] || return 0
  local kind
  kind=$(stream_client "$1")
  note "stream of $1 on PipeWire: $kind"
  [[ $kind == native ]] || fail "the stream is '$kind', not a native PipeWire stream"
}

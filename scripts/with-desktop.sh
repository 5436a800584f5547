#!/usr/bin/env bash
# Runs a command on a private headless desktop: Xvfb with openbox, and a
# PulseAudio server whose default sink "cap" is a null sink that tests record
# from (parecord -d cap.monitor --latency-msec=20). Everything started here is
# stopped when the command ends. Several runs can share one machine: each gets
# its own display and runtime folder. With TONEFIELD_FOCUS_NEW=no, openbox
# gives no newly mapped window the focus.
#   scripts/with-desktop.sh COMMAND [ARGS...]
set -euo pipefail

runtime=$(mktemp -d /tmp/tonefield-desktop.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export HOME=${TONEFIELD_TEST_HOME:-$runtime/home}
mkdir -p "$HOME"
pids=()

cleanup() {
  set +e
  pactl exit >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  pkill -u "$(id -u)" -f "speech-dispatcher.*$runtime" 2>/dev/null
  sleep 0.2
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&3 || { echo "with-desktop: Xvfb did not start" >&2; exit 1; }
exec 3<&-
export DISPLAY=":$display"

openbox_args=()
if [[ ${TONEFIELD_FOCUS_NEW:-yes} == no ]]; then
  sed 's|<focusNew>yes</focusNew>|<focusNew>no</focusNew>|' /etc/xdg/openbox/rc.xml >"$runtime/openbox-rc.xml"
  grep -q '<focusNew>no</focusNew>' "$runtime/openbox-rc.xml" || { echo "with-desktop: no focusNew in openbox's rc.xml" >&2; exit 1; }
  openbox_args=(--config-file "$runtime/openbox-rc.xml")
fi
openbox "${openbox_args[@]}" >"$runtime/openbox.log" 2>&1 &
pids+=($!)

pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=cap rate=48000 channels=2" \
  --log-target=file:"$runtime/pulse.log" 2>/dev/null
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink cap
if pidfile=$(ls "$runtime"/pulse/pid 2>/dev/null); then pids+=("$(cat "$pidfile")"); fi

# An idle null sink stalls the first stream for 2 s unless a reader runs.
parec -d cap.monitor --latency-msec=20 --raw >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2.5

export TONEFIELD_DESKTOP=$runtime
"$@"

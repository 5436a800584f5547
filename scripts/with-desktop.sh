#!/usr/bin/env bash
# Runs a command on a private headless desktop: Xvfb with openbox, and a
# sound server whose default sink "cap" is a null sink that tests record
# from (parecord -d cap.monitor --latency-msec=20). Everything started here is
# stopped when the command ends. Several runs can share one machine: each gets
# its own display and runtime folder. With TONEFIELD_FOCUS_NEW=no, openbox
# gives no newly mapped window the focus.
#   scripts/with-desktop.sh COMMAND [ARGS...]
# The sound server is PulseAudio, or with TONEFIELD_AUDIO_SERVER=pipewire a
# PipeWire with WirePlumber and its PulseAudio service, on a private D-Bus;
# TONEFIELD_AUDIO_SERVER=pulseaudio+pipewire adds a PipeWire without outputs
# to PulseAudio.
# With TONEFIELD_SESSION=sway the desktop is a Wayland one instead: a headless
# sway with one 1280x1024 output and Xwayland, run as the user nobody (sway
# refuses root). WAYLAND_DISPLAY names its socket by full path, DISPLAY the
# Xwayland server, which lets root's clients in; SWAYSOCK reaches its IPC.
set -eEuo pipefail

runtime=$(mktemp -d /tmp/tonefield-desktop.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export HOME=${TONEFIELD_TEST_HOME:-$runtime/home}
mkdir -p "$HOME"
pids=()
sway_dir=

cleanup() {
  set +e
  pactl exit >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  pkill -u "$(id -u)" -f "speech-dispatcher.*$runtime" 2>/dev/null
  sleep 0.2
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$runtime" ${sway_dir:+"$sway_dir"}
}
trap cleanup EXIT
# A step that fails ends the run; it says which, so a failed test is not a silent one.
trap 'echo "with-desktop: line $LINENO failed: $BASH_COMMAND" >&2' ERR

start_xvfb() {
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
}

# sway as nobody, in a runtime folder of its own that nobody owns (the
# command's stays private to root); root reaches its sockets all the same.
as_sway_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
start_sway() {
  sway_dir=$(mktemp -d /tmp/tonefield-sway.XXXXXX)
  chown nobody:nogroup "$sway_dir"
  chmod 700 "$sway_dir"
  cat >"$sway_dir/sway.conf" <<'EOF'
output HEADLESS-1 mode 1280x1024 position 0 0
xwayland force
default_border none
focus_follows_mouse no
# sway 1.7 locks the pointer only for a seat that has a configuration, and a
# sway without input devices makes none by itself.
seat * pointer_constraint enable
EOF
  chmod 644 "$sway_dir/sway.conf"
  env -i PATH="$PATH" HOME="$sway_dir" XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --reuid=nobody --regid=nogroup --clear-groups sway -c "$sway_dir/sway.conf" \
    >"$runtime/sway.log" 2>&1 &
  pids+=($!)
  local sock= wayland=
  for _ in $(seq 300); do
    sock=$(find "$sway_dir" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n1)
    wayland=$(find "$sway_dir" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
    [[ -n $sock && -n $wayland ]] && break
    sleep 0.1
  done
  [[ -n $sock && -n $wayland ]] || { echo "with-desktop: sway did not start" >&2; tail -n 20 "$runtime/sway.log" >&2; exit 1; }
  export SWAYSOCK=$sock WAYLAND_DISPLAY=$wayland
  # Xwayland's display is known to sway's own environment only.
  local display=
  for _ in $(seq 300); do
    swaymsg exec "echo \$DISPLAY >$sway_dir/display" >/dev/null 2>&1 || true
    sleep 0.1
    display=$(cat "$sway_dir/display" 2>/dev/null || true)
    [[ -n $display ]] && break
  done
  [[ -n $display ]] || { echo "with-desktop: sway reported no DISPLAY" >&2; exit 1; }
  export DISPLAY=$display
  # Xwayland lets in its own user alone until told otherwise.
  for _ in $(seq 300); do
    as_sway_user env DISPLAY="$DISPLAY" xhost +si:localuser:root >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || { echo "with-desktop: Xwayland refuses root" >&2; tail -n 20 "$runtime/sway.log" >&2; exit 1; }
  export XDG_SESSION_TYPE=wayland
}

case ${TONEFIELD_SESSION:-x11} in
  x11) start_xvfb ;;
  sway) start_sway ;;
  *) echo "with-desktop: unknown TONEFIELD_SESSION" >&2; exit 1 ;;
esac

start_pulseaudio() {
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=cap rate=48000 channels=2" \
    --log-target=file:"$runtime/pulse.log" 2>/dev/null
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if pidfile=$(ls "$runtime"/pulse/pid 2>/dev/null); then pids+=("$(cat "$pidfile")"); fi
}

# PipeWire with WirePlumber, on a session bus of their own: WirePlumber needs
# one, a headless machine may have none, and the command keeps the
# environment it has on PulseAudio.
pipewire_bus="unix:path=$runtime/bus"
start_pipewire_daemons() {
  dbus-daemon --session --nofork --nopidfile --address="$pipewire_bus" \
    >"$runtime/dbus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [[ -S $runtime/bus ]] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$pipewire_bus pipewire >"$runtime/pipewire.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [[ -S $runtime/pipewire-0 ]] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$pipewire_bus wireplumber >"$runtime/wireplumber.log" 2>&1 &
  pids+=($!)
}

start_pipewire_pulse() {
  DBUS_SESSION_BUS_ADDRESS=$pipewire_bus pipewire-pulse >>"$runtime/pipewire-pulse.log" 2>&1 &
  pulse_pid=$!
  pids+=("$pulse_pid")
}

start_pipewire() {
  start_pipewire_daemons
  start_pipewire_pulse
  # A loaded machine can take seconds; a pipewire-pulse that gave up is started again.
  for _ in $(seq 300); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pulse_pid" 2>/dev/null || start_pipewire_pulse
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "with-desktop: pipewire-pulse does not answer" >&2
    tail -n 20 "$runtime"/pipewire.log "$runtime"/pipewire-pulse.log "$runtime"/wireplumber.log >&2
    exit 1
  fi
  pactl load-module module-null-sink sink_name=cap rate=48000 channels=2 >/dev/null
  # The sink is the default only once WirePlumber has seen it.
  for _ in $(seq 50); do
    pactl set-default-sink cap 2>/dev/null || true
    [[ $(pactl get-default-sink 2>/dev/null) == cap ]] && break
    sleep 0.1
  done
}

case ${TONEFIELD_AUDIO_SERVER:-pulseaudio} in
  pulseaudio) start_pulseaudio ;;
  pipewire) start_pipewire ;;
  # PulseAudio plays; a PipeWire without outputs runs beside it, as for screen sharing.
  pulseaudio+pipewire) start_pulseaudio && start_pipewire_daemons ;;
  *) echo "with-desktop: unknown TONEFIELD_AUDIO_SERVER" >&2; exit 1 ;;
esac
pactl set-default-sink cap
[[ $(pactl get-default-sink) == cap ]] || { echo "with-desktop: no sink cap" >&2; exit 1; }

# An idle null sink stalls the first stream for 2 s unless a reader runs.
parec -d cap.monitor --latency-msec=20 --raw >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2.5

export TONEFIELD_DESKTOP=$runtime
trap - ERR
"$@"

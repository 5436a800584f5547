#!/usr/bin/env bash
# The sound server goes away while a sound plays: the device's sounds stay safe
# to call, dropped ones are freed (200 loads after the loss find a slot each),
# and the program neither crashes nor hangs.
set -euo pipefail
probe=$TF_BUILD/e2e/audio/audio_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$TF_SOURCE/e2e/audio/probe_fifo.sh"

sox -n -r 48000 -c 2 -b 16 "$work/sine.wav" synth 0.5 sine 440 vol 0.5
# Longer than what is decoded whole: streamed by a decoder thread.
sox -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 25 sine 660 vol 0.5

# The server of this desktop: the one process of that name with this runtime folder.
case ${TONEFIELD_AUDIO_SERVER:-pulseaudio} in
  pipewire) server_name=pipewire ;;
  *) server_name=pulseaudio ;;
esac
server=
for pid in $(pgrep -u "$(id -u)" -x "$server_name"); do
  if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
    server=$pid
  fi
done
[[ -n $server ]] || { echo "FAIL: no $server_name of this desktop"; exit 1; }

start_probe lose "$work/sine.wav" "$work/long.wav"
echo "playing on $server_name ($server); stopping it"
kill -KILL "$server"
for _ in $(seq 300); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill -0 "$server" 2>/dev/null && { echo "FAIL: the server did not end"; exit 1; }
echo go >&4
exec 4>&-
rc=0
wait "$probe_job" || rc=$?
cat "$work/out"
echo "probe: exit $rc, stderr:"
cat "$work/err"
((rc == 0)) || { echo "FAIL: the probe ended with $rc (124: it hung)"; exit 1; }
if grep -q . "$work/err"; then echo "FAIL: the probe complained"; exit 1; fi
echo "device loss: ok"

#!/usr/bin/env bash
# Starts a recording stand-in 200 times through the process starter, then with
# hostile names: every argument arrives byte for byte, as one argument, and no
# zombie or leftover process remains. Prints what a start costs.
#   process_start.sh START_MANY
set -euo pipefail
start_many=$1
dir=$(mktemp -d /tmp/tf-start.XXXXXX)
runner_pid=
cleanup() {
  exec 4>&- 2>/dev/null || true
  [[ -n $runner_pid ]] && wait "$runner_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "process_start: $*" >&2; exit 1; }

cat >"$dir/record.sh" <<'SCRIPT'
#!/bin/bash
# Records how many arguments came and the first one, NUL-ended. Holds a lock
# while appending: printf may write a text with a newline in two pieces.
exec 9>>"${0%/*}/record.lock"
flock 9
printf '%s:%s\0' "$#" "$1" >>"${0%/*}/record"
SCRIPT
chmod +x "$dir/record.sh"
cp "$dir/record.sh" "$dir/voxlet"

count_records() { [[ -e $dir/record ]] && tr -cd '\0' <"$dir/record" | wc -c || echo 0; }
zombies_of() { ps -o stat= --ppid "$1" | grep -c '^Z' || true; }
recorders_left() { pgrep -f -- "^/bin/bash $dir/(record.sh|voxlet)" | wc -l; }

# Runs start_many with the arguments from the working folder $dir, waits for
# every record and checks for zombies while start_many still runs.
run() {
  local via=$1 prefix=""; shift
  local program=$dir/record.sh
  if [[ $via == --announce ]]; then program=$dir/voxlet; prefix="100,2,"; fi
  rm -f "$dir/record" "$dir/in"
  mkfifo "$dir/in"
  (cd "$dir" && exec "$start_many" $via "$program" "$@") <"$dir/in" >"$dir/out" &
  runner_pid=$!
  exec 4>"$dir/in"
  for _ in $(seq 300); do (( $(count_records) >= $# )) && break; sleep 0.1; done
  (( $(count_records) == $# )) || fail "$(count_records) of $# starts recorded"
  for _ in $(seq 100); do (( $(recorders_left) == 0 )) && break; sleep 0.1; done
  (( $(recorders_left) == 0 )) || fail "$(recorders_left) stand-ins still running"
  for _ in $(seq 50); do (( $(zombies_of "$runner_pid") == 0 )) && break; sleep 0.1; done
  (( $(zombies_of "$runner_pid") == 0 )) || fail "$(zombies_of "$runner_pid") zombie children"
  exec 4>&-
  wait "$runner_pid" || fail "start_many reported a failed start"
  runner_pid=
  cat "$dir/out"
  printf "1:$prefix%s\0" "$@" | sort -z >"$dir/want"
  sort -z "$dir/record" >"$dir/got"
  cmp -s "$dir/got" "$dir/want" || fail "recorded arguments differ: $(od -c "$dir/got" | head -20)"
}

numbered=()
for i in $(seq 200); do numbered+=("n$i"); done
run "" "${numbered[@]}"

hostile=('$(touch x).wav' 'a;b.wav' '-h.wav' '--x.wav' "it's \"q\".wav" $'line\nbreak.wav'
         '`touch y`.wav' 'a  b	c.wav' '*.wav' $'\xff\xfe.wav' '100,2,x.wav' '~.wav' '' '\n.wav'
         '> z.wav' '| true.wav')
: >"$dir/a.wav"
run "" "${hostile[@]}"
for f in x y z; do [[ ! -e $dir/$f ]] || fail "a name was run as a command: $f exists"; done

# Tonefield's own announcements take the same road, "100,2," before the text.
run --announce "${numbered[@]}"
run --announce "${hostile[@]}"
for f in x y z; do [[ ! -e $dir/$f ]] || fail "an announced name was run as a command: $f exists"; done

# The cost of the alternative, for comparison only.
run --qprocess "${numbered[@]}"
(( $(recorders_left) == 0 )) || fail "stand-ins left over"
echo "process_start: ok"

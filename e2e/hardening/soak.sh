#!/usr/bin/env bash
# The real Tonefield under a long storm of random pointer moves, keys and
# clicks on a folder of 600 files. Afterwards it still answers at once, its
# memory and open files have not grown, every voxlet it started has been
# collected, and Escape ends it.   soak.sh [SECONDS] [SEED]
source "$TF_SOURCE/e2e/lib/common.sh"
here=$(dirname "$0")
seconds=${1:-125}
seed=${2:-$RANDOM}
chunk=450  # inputs; xdotool gives about 90 a second
warmup=20
files=600

dir=$WORK/soak
make_program_folder "$dir" recording
python3 "$here/soak_tools.py" make "$dir" "$files"
start_tonefield "$dir"
note "seed $seed, $seconds s, $files files"
startup_errors=$(wc -l <"$dir/stderr")

count() { tr -cd '\0' <"$dir/spoken" 2>/dev/null | wc -c; }
last() { tr '\0' '\n' <"$dir/spoken" | tail -n1; }
rss_kib() { awk '/^VmRSS:/{print $2}' "/proc/$TF_PID/status"; }
threads() { awk '/^Threads:/{print $2}' "/proc/$TF_PID/status"; }
fds() { find "/proc/$TF_PID/fd" -mindepth 1 -maxdepth 1 | wc -l; }
children() { ps --ppid "$TF_PID" -o pid=,stat=,args= || true; }
zombies() { ps --ppid "$TF_PID" -o stat= | grep -c '^Z' || true; }
voxlets() { pgrep -f "^/bin/sh $dir/voxlet" | wc -l || true; }

# Presses Space once the input has settled and prints the seconds until its
# announcement; fails beyond 1 s or on a wrong text.
answer() {
  sleep 1.5
  local before started
  before=$(count)
  started=$EPOCHREALTIME
  xdotool key space
  for _ in $(seq 100); do
    if (($(count) > before)); then
      [[ $(last) == "100,2,Showing all, $files files" ]] || fail "Space gave: $(last)"
      python3 -c "print(round($EPOCHREALTIME - $started, 2))"
      return 0
    fi
    sleep 0.01
  done
  fail "Space not answered within 1 s"
}
# Prints the settled state: resident KiB, open files, children, zombies, threads.
settled() { echo "$(rss_kib) $(fds) $(children | wc -l) $(zombies) $(threads)"; }

rss=() fd=() when=()
elapsed=0 round=0 inputs=0 warmed=
started=$SECONDS
while ((elapsed < seconds)); do
  mapfile -t chain < <(python3 "$here/soak_tools.py" input $((seed * 1000 + round)) "$chunk")
  xdotool "${chain[@]}"
  kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended under the input: $(tail -n5 "$dir/stderr")"
  elapsed=$((SECONDS - started)) round=$((round + 1)) inputs=$((inputs + chunk))
  rss+=("$(rss_kib)") fd+=("$(fds)") when+=("$elapsed")
  (($(zombies) <= 5)) || fail "zombie voxlets: $(children)"
  if [[ -z $warmed ]] && ((elapsed >= warmup)); then
    warmed=$elapsed
    took=$(answer)
    read -r base_rss base_fds base_children base_zombies base_threads <<<"$(settled)"
    note "after warm-up (${elapsed}s): answer in $took s; RSS $base_rss KiB, $base_fds fds," \
      "$base_children children, $base_zombies zombies, $base_threads threads"
  elif ((round % 6 == 0)); then
    note "at ${elapsed}s: answer in $(answer) s"
  fi
done
note "$inputs inputs in $elapsed s"
note "RSS samples (KiB at s): $(for i in "${!rss[@]}"; do printf '%s@%s ' "${rss[$i]}" "${when[$i]}"; done)"
note "fd samples: ${fd[*]}"

took=$(answer)
read -r end_rss end_fds end_children end_zombies end_threads <<<"$(settled)"
note "at the end: answer in $took s; RSS $end_rss KiB, $end_fds fds, $end_children children," \
  "$end_zombies zombies, $end_threads threads, $(voxlets) voxlets running"
python3 "$here/soak_tools.py" spoken "$dir" "$files"

# Memory: no sample after the warm-up more than 8 MiB above the warm-up level.
peak=0
for i in "${!rss[@]}"; do ((when[i] > warmed && rss[i] > peak)) && peak=${rss[$i]}; done
((peak - base_rss <= 8192)) || fail "resident memory grew from $base_rss to $peak KiB"
((end_rss - base_rss <= 8192)) || fail "resident memory grew from $base_rss to $end_rss KiB"
# Open files: settled counts equal; under input, only a few children's in flight.
((end_fds <= base_fds)) || fail "open files grew from $base_fds to $end_fds"
for n in "${fd[@]}"; do ((n <= base_fds + 8)) || fail "open files reached $n (settled $base_fds)"; done
((end_threads <= base_threads)) || fail "threads grew from $base_threads to $end_threads"
((end_children == 0 && end_zombies == 0)) || fail "children left: $(children)"
(($(voxlets) == 0)) || fail "voxlets still run"
later=$(tail -n +$((startup_errors + 1)) "$dir/stderr")
[[ -z $later ]] || fail "tonefield wrote to stderr under the input: $(head -n5 <<<"$later")"

# The sound still plays: after the last layout the position is on the middle
# cell, whose sine (at -8.7 dBFS) is heard whole once the damping is undone.
for _ in $(seq 14); do xdotool key shift+Up; done
sleep 0.5
record 1.2 "$WORK/capture.raw"
freq=$(python3 "$here/soak_tools.py" centre "$files")
read -r l r <<<"$(tone_level "$WORK/capture.raw" "$freq")"
note "on the middle cell: $freq Hz at $l/$r dB"
python3 -c "import sys; sys.exit(0 if min($l, $r) > -11 else 1)" || fail "$freq Hz is not heard"

xdotool key Escape
for _ in $(seq 20); do kill -0 "$TF_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$TF_PID" 2>/dev/null && fail "Escape did not end tonefield"
status=0
wait "$TF_PID" || status=$?
TF_PID=
((status == 0)) || fail "tonefield ended with status $status"
sleep 0.3
[[ $(last) == '100,2,Goodbye' ]] || fail "Escape gave: $(last)"
(($(voxlets) == 0)) || fail "voxlets still run after the end"
echo "soak: ok"

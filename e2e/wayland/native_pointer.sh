#!/usr/bin/env bash
# Tonefield on Qt's native Wayland platform, its pointer moved on the
# compositor's side: the pointer is locked over the window and only its
# relative motion moves the listening position, re-centred by every tick as
# on X11. Positions are read with Tab. The board holds nine files, four by
# three on a board of four by four cells 550 units apart, so the start (the
# board's centre, 825 by 825) lies between the rows 2 and 3: a move to the
# right makes a file of column 3 or 4 the nearest, one to the left leaves
# one of column 1 or 2 nearest, and Space lays the board out again, back at
# the start.
source "$TF_SOURCE/e2e/lib/common.sh"
source "$TF_SOURCE/e2e/wayland/wayland_lib.sh"

dir=$WORK/native
make_program_folder "$dir" recording
for n in 1 2 3 4 5 6 7 8 9; do sine_wav "$dir/n$n.wav" $((300 + 40 * n)) 1; done
vpointer_start
QT_QPA_PLATFORM=wayland wl_start_tonefield "$dir"
for _ in $(seq 100); do
  spoken "$dir" | grep -qx '100,2,Showing all, 9 files' && break
  sleep 0.1
done
spoken "$dir" | grep -qx '100,2,Showing all, 9 files' || fail "no start-up announcement"

tab() { wl_say_in "$dir" Tab; }
# Lays the board out again, back at the start, and waits for its announcement.
relayout() {
  [[ $(wl_say_in "$dir" space) == 'Showing all, 9 files' ]] || fail "Space did not lay the board out"
}

# Without input the position stays at the start, however many ticks pass.
sleep 1
start=$(tab)
note "start: $start"
[[ $start == 'n6, column 2 row 2, 388 away' ]] || fail "the start is not the board's centre: $start"

# The way a position read with Tab lies from the start: right, left or still.
way_of() {
  local column
  [[ $1 == "$start" ]] && { echo still; return; }
  column=$(sed -E 's/^[^,]*, column ([0-9]+) row.*/\1/' <<<"$1")
  if ((column >= 3)); then echo right; else echo left; fi
}

# Each pace, from the start, both ways: NAME RUNS COUNT PX MS WAYS, COUNT
# moves of PX px MS ms apart, the position then lying one of WAYS ("hand":
# the hand's own way). Fast glides, ten px every 10 ms for 300 ms, six ticks,
# move it the hand's way. Slow moves, one every 200 ms, are each the first
# event after a re-centre, so they move nothing, and a move that counts goes
# the hand's way.
paces=(
  "fast-glide 3 30 10 10 hand"
  "slow-moves 1 10 20 200 still|hand"
)
for pace in "${paces[@]}"; do
  read -r name runs count px ms ways <<<"$pace"
  for run in $(seq "$runs"); do
    for hand in right left; do
      relayout
      step=$px
      [[ $hand == left ]] && step=$((-px))
      vp_glide "$count" "$step" 0 "$ms"
      at=$(tab)
      way=$(way_of "$at")
      note "$name $hand, run $run: $at ($way)"
      [[ "|${ways//hand/$hand}|" == *"|$way|"* ]] || fail "$name $hand went $way: $at"
    done
  done
done

# The steady pointer adds exactly the hand's movement: +275 px reaches the
# file of column 3 straight above, 275 away, and -275 px comes back.
relayout
[[ $(wl_say_in "$dir" F7) == 'Steady pointer' ]] || fail "F7 did not turn the steady pointer on"
for pace in 10 200; do
  vp_glide 11 25 0 "$pace"
  at=$(tab)
  note "steady +275 px, ${pace} ms apart: $at"
  [[ $at == 'n7, column 3 row 2, 275 away' ]] || fail "steady +275 px at ${pace} ms reached: $at"
  vp_glide 11 -25 0 "$pace"
  at=$(tab)
  note "steady -275 px, ${pace} ms apart: $at"
  [[ $at == "$start" ]] || fail "steady -275 px at ${pace} ms came back to: $at"
done
[[ $(wl_say_in "$dir" F7) == 'Pointer as set' ]] || fail "F7 did not turn the steady pointer off"

# Keys as on X11; the clipboard offers the selection while Tonefield runs,
# read by another program.
[[ $(wl_say_in "$dir" n) == 'Starting with N, 9 files' ]] || fail "the letter n did not filter"
relayout
[[ $(wl_say_in "$dir" F4) == 'Showing all, 9 files, 4 by 3' ]] || fail "F4 said something else"
wl_keys Left
first=$(tab)
[[ $first == *", 0 away" ]] || fail "Left did not land on a file: $first"
first=${first%%,*}
[[ $(wl_say_in "$dir" Return) == "$first selected" ]] || fail "Enter did not select $first"
wl_keys Right Right
second=$(tab)
[[ $second == *", 0 away" ]] || fail "Right did not land on a file: $second"
second=${second%%,*}
[[ $second != "$first" ]] || fail "two steps right stayed on $first"
[[ $(wl_say_in "$dir" shift+Return) == "$second selected, 2" ]] || fail "Shift+Enter did not add $second"
[[ $(wl_say_in "$dir" F3) == "2 selected: $first, $second" ]] || fail "F3 did not name both"
targets=$(timeout 10 wl-paste --list-types) || fail "wl-paste lists no types"
grep -qx text/uri-list <<<"$targets" || fail "the clipboard offers no text/uri-list: $targets"
uris=$(timeout 10 wl-paste --no-newline --type text/uri-list | tr -d '\r')
expected=$(printf 'file://%s/%s.wav\n' "$dir" "$first" "$dir" "$second")
[[ $uris == "$expected" ]] || fail "the clipboard holds:
$uris
expected:
$expected"

# Escape ends the program with its goodbye; the selection cannot outlive it
# here, which stderr says once. No warp was tried, and the capture ran.
[[ $(wl_say_in "$dir" Escape) == Goodbye ]] || fail "Escape said no goodbye"
wait_tonefield_ended 5
lost=$(grep -c 'the selection is not kept after exit' "$dir/stderr" || true)
((lost == 1)) || fail "stderr says $lost times that the selection is lost: $(cat "$dir/stderr")"
! grep -qi 'cursor position' "$dir/stderr" || fail "a warp was tried: $(grep -i 'cursor position' "$dir/stderr" | head -n3)"
! grep -q 'not captured' "$dir/stderr" || fail "the pointer was not captured: $(cat "$dir/stderr")"
echo "native_pointer: ok"

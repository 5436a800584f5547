#!/usr/bin/env bash
# --arrange=sound arranges the first board in the background and says so when
# it is done; F5 then goes to name order and back, F6 switches loudness
# matching. Announcements are recorded by the stand-in voxlet.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
make_program_folder "$program" recording
"$TF_BUILD/tools/make_family_library" "$program" 5
rm "$program/families.txt"

(cd "$program" && exec ./tonefield --arrange=sound >"$program/stdout" 2>"$program/stderr") &
TF_PID=$!
for _ in $(seq 600); do
  spoken "$program" | grep -qx '100,2,Arranged by sound' && break
  kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$program/stderr")"
  sleep 0.1
done
spoken "$program" | grep -qx '100,2,Arranged by sound' || fail "never arranged: $(spoken "$program")"
xdotool key F5
sleep 0.5
xdotool key F5
sleep 0.5
xdotool key F6
sleep 0.5
xdotool key F6
sleep 0.5
xdotool key Escape
wait_tonefield_ended 3
# Progress lines appear only when the work outlasts 10 s.
got=$(spoken "$program" | grep -v '^100,2,Arranging by sound, [0-9]* percent$')
expected=$(printf '%s\n' '100,2,Showing all, 40 files' '100,2,Arranged by sound' \
  '100,2,Arranged by name, 40 files' '100,2,Arranged by sound, 40 files' \
  '100,2,Loudness matched' '100,2,Loudness as recorded' '100,2,Goodbye')
[[ $got == "$expected" ]] || fail "announcements: $got"

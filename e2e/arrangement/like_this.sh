#!/usr/bin/env bash
# F12 on a generated library of eight families, twelve sounds each (a 10 x 10
# board), started in name order: the board is arranged around the file under
# the position, which moves onto it in the centre cell. Read back with Tab
# while stepping round the centre, the eight cells around it hold files of
# its family. F5 then goes back to name order, the position staying on its
# file, and F5 again switches to the sound order as before.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
make_program_folder "$program" recording
"$TF_BUILD/tools/make_family_library" "$program" 12
mv "$program/families.txt" "$WORK/families.txt"
family_of() { awk -v n="$1.wav" '$1 == n { print $2 }' "$WORK/families.txt"; }

start_tonefield "$program"
xdotool windowactivate --sync "$TF_WINDOW"
for _ in $(seq 100); do
  spoken "$program" | grep -qx '100,2,Showing all, 96 files' && break
  sleep 0.1
done

xdotool key F12
like=
for _ in $(seq 1200); do
  like=$(spoken "$program" | sed -n 's/^100,2,Like \(.*\), 96 files$/\1/p')
  [[ -n $like ]] && break
  kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$program/stderr")"
  sleep 0.1
done
[[ -n $like ]] || fail "F12 never arranged: $(spoken "$program")"
family=$(family_of "$like")
[[ -n $family ]] || fail "'$like' is not a file of the library"
note "like $like, a $family"

# Tab here: "NAME, column C row R, 0 away"; sets name, col and row.
read_here() {
  local here
  here=$(say_in "$program" Tab)
  [[ $here =~ ^(.+),\ column\ ([0-9]+)\ row\ ([0-9]+),\ 0\ away$ ]] || fail "Tab said '$here'"
  name=${BASH_REMATCH[1]} col=${BASH_REMATCH[2]} row=${BASH_REMATCH[3]}
}

read_here
[[ $name == "$like" ]] || fail "the position is on $name, not on $like"
centre_col=$col centre_row=$row
declare -A seen=()
for key in Up Right Down Down Left Left Up Up; do
  xdotool key "$key"
  read_here
  note "$key: $name at column $col row $row, a $(family_of "$name")"
  ((col - centre_col <= 1 && centre_col - col <= 1 && row - centre_row <= 1 && centre_row - row <= 1)) ||
    fail "$key went to column $col row $row, not next to the centre"
  [[ $(family_of "$name") == "$family" ]] || fail "$name next to $like is a $(family_of "$name")"
  seen[$col,$row]=1
done
((${#seen[@]} == 8)) || fail "read ${#seen[@]} cells around the centre, not 8"

# Name order puts sNNNN in cell NNNN, row by row on the 10 x 10 board.
last=$name
[[ $(say_in "$program" F5) == "Arranged by name, 96 files" ]] || fail "F5 did not go back to name order"
read_here
k=$((10#${last#s}))
[[ $name == "$last" && $col == $((k % 10 + 1)) && $row == $((k / 10 + 1)) ]] ||
  fail "after F5 the position is on $name at column $col row $row, not on $last in its cell"
[[ $(say_in "$program" F5) == "Arranged by sound, 96 files" ]] || fail "F5 again did not arrange by sound"
xdotool key Escape
wait_tonefield_ended 3
echo "like_this: ok"

#!/usr/bin/env bash
# Names that two listed or selected files share, on the real program with the
# recording voxlet stand-in: under --recursive bd_01 lies at the top and in
# two kits, and Tab, Enter, Shift+Enter and F3 name each of them with its
# folder below the opened one; a name of its own stays plain, and so does
# every name of one folder listed without --recursive. The clipboard holds
# each picked file's own path.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
lib=$WORK/library
make_program_folder "$program" recording
mkdir -p "$lib/GMkit" "$lib/rock/kit 2"
sine_wav "$lib/bd_01.wav" 300 0.5
sine_wav "$lib/GMkit/bd_01.wav" 400 0.5
sine_wav "$lib/GMkit/sn_01.wav" 500 0.5
sine_wav "$lib/rock/kit 2/bd_01.wav" 600 0.5
sine_wav "$lib/hat.wav" 700 0.5

say() { say_in "$program" "$1"; }

# As expect_say, for a text that matches the glob PATTERN.
expect_like() {
  local got
  got=$(say "$1")
  note "$1: $got"
  # shellcheck disable=SC2053 # a glob
  [[ $got == $2 ]] || fail "$1 said '$got', not '$2'"
}

clipboard() { xclip -selection clipboard -o -t text/plain; }

start() {
  : >"$program/spoken"
  start_tonefield "$program" "$@" "$lib"
  spoken "$program" | grep -q '^100,2,Showing all' || fail "start-up: $(spoken "$program")"
}

# The folder each bd_01 is said with, and its file.
declare -A file_of=(["the opened folder"]=$lib/bd_01.wav [GMkit]=$lib/GMkit/bd_01.wav
  ["rock/kit 2"]=$lib/rock/kit\ 2/bd_01.wav)

start --recursive
expect_say b "Starting with B, 3 files"
# Walks the three cells of B's board with the arrows; Tab names the file
# there, Enter or Shift+Enter picks it and says the same name.
declare -A seen
order=()
for key in "" Right Down Left Up Right Down Left; do
  [[ -n $key ]] && { xdotool key "$key"; sleep 0.3; }
  here=$(say Tab)
  note "Tab after '$key': $here"
  [[ $here =~ ^bd_01\ in\ (the opened folder|GMkit|rock/kit 2),\ column\ [0-9]+\ row\ [0-9]+,\ [0-9]+\ away$ ]] ||
    fail "Tab said '$here'"
  folder=${BASH_REMATCH[1]}
  [[ -n ${seen[$folder]:-} ]] && continue
  seen[$folder]=1
  order+=("bd_01 in $folder")
  if ((${#order[@]} == 1)); then
    expect_say Return "bd_01 in $folder selected"
  else
    expect_say shift+Return "bd_01 in $folder selected, ${#order[@]}"
  fi
  clipboard | grep -qxF "${file_of[$folder]}" || fail "the clipboard lacks ${file_of[$folder]}: $(clipboard)"
  ((${#order[@]} == 3)) && break
done
((${#order[@]} == 3)) || fail "the arrows reached ${#order[@]} of the three bd_01"
list=$(printf '%s, ' "${order[@]}")
expect_say F3 "3 selected: ${list%, }"

# Names of their own: hat at the top, sn_01 in GMkit.
expect_say h "Starting with H, 1 files"
expect_like Tab 'hat, column 1 row 1, [0-9]* away'
expect_say shift+Return "hat selected, 4"
expect_say s "Starting with S, 1 files"
expect_like Tab 'sn_01, column 1 row 1, [0-9]* away'
expect_say shift+Return "sn_01 selected, 5"
expect_say F3 "5 selected: ${list%, }, hat, sn_01"
# Taking one out says its folder too; the other two keep theirs.
expect_say b "Starting with B, 3 files"
here=$(say Tab)
note "Tab: $here"
gone=${here%%,*}
[[ -n ${file_of[${gone#bd_01 in }]:-} ]] || fail "Tab said '$here'"
expect_say shift+Return "$gone removed, 4"
clipboard | grep -qxF "${file_of[${gone#bd_01 in }]}" && fail "the clipboard still holds $gone"
list=
for name in "${order[@]}"; do [[ $name == "$gone" ]] || list+="$name, "; done
expect_say F3 "4 selected: $list""hat, sn_01"
xdotool key Escape
wait_tonefield_ended 3

# One folder alone: its bd_01 and hat, named as they are.
start
expect_say b "Starting with B, 1 files"
expect_like Tab 'bd_01, column 1 row 1, [0-9]* away'
expect_say Return "bd_01 selected"
[[ $(clipboard) == "$lib/bd_01.wav" ]] || fail "the clipboard holds '$(clipboard)'"
expect_say h "Starting with H, 1 files"
expect_say shift+Return "hat selected, 2"
expect_say F3 "2 selected: bd_01, hat"
xdotool key Escape
wait_tonefield_ended 3
echo "shared_names: ok"

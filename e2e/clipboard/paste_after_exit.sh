#!/usr/bin/env bash
# Three files with odd names are selected in the real Tonefield, and a real
# file manager pastes them into an empty folder while Tonefield runs; Escape
# ends it, and the file manager pastes them into another empty folder. Both
# times the copies match the originals byte for byte; Tonefield ended within
# 1 s, and the clipboard offers the same targets with the same bytes after
# the exit.
#   paste_after_exit.sh pcmanfm|thunar|caja [clipman]
source "$TF_SOURCE/e2e/clipboard/clipboard_lib.sh"
file_manager=$1 manager=${2:-none}
fm_command=("$file_manager")
# Caja would otherwise also take the root window over as a desktop.
[[ $file_manager == caja ]] && fm_command+=(--no-desktop)

dir=$WORK/program
make_holder_folder "$dir"
# Laid out as (1,1) #1 [x], (2,1) it's "q", (1,2) ñandú 100%; each sounds different.
names=('#1 [x]' "it's \"q\"" 'ñandú 100%')
for i in "${!names[@]}"; do sine_wav "$dir/${names[i]}.wav" $((300 + 200 * i)) 0.4; done
[[ $manager == clipman ]] && start_clipman

# Pastes as a person would: the file manager open on the empty folder
# PASTE, Ctrl+V; then closes it. Fails unless exactly the selected files
# arrive, byte for byte.   paste_into PASTE WHEN
paste_into() {
  local paste=$1 when=$2 fm_pid fm_window=
  mkdir "$paste"
  "${fm_command[@]}" "$paste" >"$paste.log" 2>&1 &
  fm_pid=$!
  for _ in $(seq 300); do
    fm_window=$(xdotool search --onlyvisible --pid "$fm_pid" 2>/dev/null | head -n1 || true)
    [[ -n $fm_window ]] && break
    kill -0 "$fm_pid" 2>/dev/null || fail "$file_manager ended: $(cat "$paste.log")"
    sleep 0.1
  done
  [[ -n $fm_window ]] || fail "no $file_manager window in 30 s"
  pasted() { find "$paste" -mindepth 1 -maxdepth 1 | wc -l; }
  # A press that reaches the window before its folder view is ready pastes
  # nothing, so press again only while nothing at all has arrived.
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$fm_window" 2>/dev/null || true
    sleep 0.5
    xdotool key ctrl+v
    for _ in $(seq 100); do (($(pasted) > 0)) && break 2; sleep 0.1; done
  done
  complete() {
    (($(pasted) == ${#names[@]})) || return 1
    for n in "${names[@]}"; do cmp -s "$dir/$n.wav" "$paste/$n.wav" || return 1; done
  }
  for _ in $(seq 200); do complete && break; sleep 0.1; done
  complete || fail "$file_manager pasted $when: $(ls -A "$paste" | tr '\n' '|')"
  note "$file_manager pasted the ${#names[@]} files byte for byte $when"
  # The next start must not hand its folder to this instance as it ends.
  kill "$fm_pid" 2>/dev/null || true
  wait "$fm_pid" 2>/dev/null || true
}

start_tonefield "$dir"
step() {
  xdotool key "$@"
  sleep 0.3
  expect_uri_list_offered "after $*"
}
xdotool key Left Left Up Up
sleep 0.2
step Return
step Right shift+Return
step Down shift+Return

mapfile -t selected < <(clipboard_paths)
expected=()
for n in "${names[@]}"; do expected+=("$dir/$n.wav"); done
[[ ${selected[*]} == "${expected[*]}" ]] || fail "the clipboard holds: ${selected[*]}"
dump_clipboard "$WORK/before"
expect_mate_list "while tonefield runs"

paste_into "$WORK/paste-running" "while tonefield runs"
xdotool windowactivate --sync "$TF_WINDOW"
sleep 0.3
escape_and_time
mapfile -t holders < <(holder_pids "$dir")
((${#holders[@]} == 1)) || fail "${#holders[@]} holders run after the exit"
[[ $(ps -o sid= -p "${holders[0]}") != $(ps -o sid= -p $$) ]] ||
  fail "the holder runs in the test's session"
dump_clipboard "$WORK/after"
diff -r "$WORK/before" "$WORK/after" >&2 || fail "the clipboard changed when tonefield ended"
expect_mate_list "after the exit"
paste_into "$WORK/paste-after" "after the exit"

# Another program's copy ends the holder, and nothing of it is left.
echo replaced | xclip -selection clipboard
wait_gone 1 "${holders[@]}"
[[ $(timeout 5 xclip -selection clipboard -o) == replaced ]] || fail "the new text is not offered"
echo "paste_after_exit $file_manager $manager: ok"

# Helpers for the scripts on the Wayland desktop (TONEFIELD_SESSION=sway of
# scripts/with-desktop.sh): a pointer on the compositor's side, keys typed by
# wtype, windows found in sway's tree. Source after e2e/lib/common.sh.
# shellcheck shell=bash
: "${TF_VIRTUAL_POINTER:?TF_VIRTUAL_POINTER names the virtual_pointer program}"
: "${WAYLAND_DISPLAY:?run on the Wayland desktop: TONEFIELD_SESSION=sway scripts/with-desktop.sh}"

VP_FD=
VP_TOKEN=0

# Starts the one virtual pointer of the run and waits until it is on the seat.
# It stays there, between moves, until the script ends.
vpointer_start() {
  [[ -z $VP_FD ]] || return 0
  mkfifo "$WORK/vp.in"
  "$TF_VIRTUAL_POINTER" <"$WORK/vp.in" >"$WORK/vp.out" 2>"$WORK/vp.err" &
  VP_PID=$!
  exec {VP_FD}>"$WORK/vp.in"
  for _ in $(seq 300); do
    grep -qx ready "$WORK/vp.out" 2>/dev/null && return 0
    kill -0 "$VP_PID" 2>/dev/null || fail "virtual_pointer ended: $(cat "$WORK/vp.err")"
    sleep 0.1
  done
  fail "virtual_pointer is not on the seat"
}

# Sends one command line to the pointer (see virtual_pointer.c): vp move 10 0
vp() {
  [[ -n $VP_FD ]] || vpointer_start
  echo "$*" >&"$VP_FD"
}

# Waits until the compositor has handled every command sent so far.
vp_sync() {
  VP_TOKEN=$((VP_TOKEN + 1))
  vp sync "$VP_TOKEN"
  for _ in $(seq 600); do
    grep -qx "done $VP_TOKEN" "$WORK/vp.out" && return 0
    kill -0 "$VP_PID" 2>/dev/null || fail "virtual_pointer ended: $(cat "$WORK/vp.err")"
    sleep 0.05
  done
  fail "virtual_pointer did not answer sync $VP_TOKEN"
}

# COUNT moves of DX, DY px, MS ms apart (10 by default: a quick hand), and
# waits until they are made: vp_glide COUNT DX DY [MS]
vp_glide() {
  vp glide "$1" "$2" "$3" "${4:-10}"
  vp_sync
}

# Types keys, with the pauses wtype needs to lose none: wl_keys Tab Return
# A key may carry modifiers: shift+Return, ctrl+Left.
wl_keys() {
  local key mods args
  for key in "$@"; do
    args=(-s 300)
    mods=()
    while [[ $key == *+* ]]; do
      mods+=("${key%%+*}")
      key=${key#*+}
    done
    local m
    for m in "${mods[@]}"; do args+=(-M "$m"); done
    args+=(-k "$key")
    for m in "${mods[@]}"; do args+=(-m "$m"); done
    args+=(-s 200)
    wtype "${args[@]}"
  done
}

# Presses KEY (as wl_keys takes it) and prints the one text it made voxlet
# speak into DIR's recording, waiting up to 10 s for it; fails on none or
# more than one: wl_say_in DIR KEY
wl_say_in() {
  local dir=$1 key=$2 before after
  before=$(spoken "$dir" | wc -l)
  wl_keys "$key"
  for _ in $(seq 100); do
    after=$(spoken "$dir" | wc -l)
    ((after > before)) && break
    sleep 0.1
  done
  sleep 0.3
  after=$(spoken "$dir" | wc -l)
  ((after == before + 1)) || fail "$key spoke $((after - before)) texts"
  spoken "$dir" | tail -n1 | sed 's/^100,2,//'
}

# Prints "X Y WIDTH HEIGHT FOCUSED SHELL" of the window of PID in sway's tree
# (SHELL is xwayland or xdg_shell), nothing when it has none.
sway_window_of() {
  swaymsg -t get_tree | python3 -c '
import json, sys
pid = int(sys.argv[1])
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("pid") == pid and node.get("type") in ("con", "floating_con") and node.get("visible"):
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"], str(node.get("focused")).lower(), node.get("shell"))
        break
' "$1"
}

# Starts the tonefield of DIR with ARGS, as start_tonefield does, and waits
# for its window to be shown and focused in sway; sets TF_PID and TF_SWAY_RECT
# ("X Y WIDTH HEIGHT" in the compositor's pixels): wl_start_tonefield DIR [ARGS...]
wl_start_tonefield() {
  local dir=$1
  shift
  launch_tonefield "$dir" "$dir" "$@"
  await_tonefield 300 "$dir" wl_window_focused ||
    fail "no focused tonefield window in sway: ${TF_SWAY_WINDOW:-none}"
  TF_SWAY_RECT=$(cut -d' ' -f1-4 <<<"$TF_SWAY_WINDOW")
  note "tonefield's window: $TF_SWAY_WINDOW"
}

# Reads the window of TF_PID into TF_SWAY_WINDOW; true once it is focused.
wl_window_focused() {
  TF_SWAY_WINDOW=$(sway_window_of "$TF_PID")
  [[ $TF_SWAY_WINDOW == *" true "* ]]
}

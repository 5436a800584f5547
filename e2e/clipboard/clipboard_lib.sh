# Helpers of the clipboard hand-over scripts: a clipboard manager, whole
# clipboard dumps, the holder's process, and timed endings.
# shellcheck shell=bash
source "$TF_SOURCE/e2e/lib/common.sh"
CLIP_LIB=$TF_SOURCE/e2e/clipboard

# Makes a program folder with the holder beside tonefield, as installed.
make_holder_folder() {
  make_program_folder "$1" recording
  cp "$TF_BUILD/bin/clipholder" "$1/"
}

owner_of() { python3 "$CLIP_LIB/selection_owner.py" "$1"; }

# Starts xfce4-clipman (it needs the D-Bus session the test runs in) and
# waits until it owns CLIPBOARD_MANAGER; sets CLIPMAN_PID.
start_clipman() {
  xfce4-clipman >"$WORK/clipman.log" 2>&1 &
  CLIPMAN_PID=$!
  for _ in $(seq 150); do
    [[ $(owner_of CLIPBOARD_MANAGER) != 0x0 ]] && return 0
    kill -0 "$CLIPMAN_PID" 2>/dev/null || fail "xfce4-clipman ended: $(cat "$WORK/clipman.log")"
    sleep 0.1
  done
  fail "xfce4-clipman did not take CLIPBOARD_MANAGER in 15 s"
}

targets() { timeout 5 xclip -selection clipboard -o -t TARGETS 2>/dev/null; }

# Writes every target the clipboard offers into folder OUT: the list, and
# for each target its bytes and xclip's status. TIMESTAMP is left out: it is
# the owner's own time of taking the clipboard.
dump_clipboard() {
  local out=$1 i=0 t status
  rm -rf "$out"
  mkdir -p "$out"
  targets >"$out/TARGETS" || fail "the clipboard offers no TARGETS"
  while IFS= read -r t; do
    i=$((i + 1))
    [[ $t == TIMESTAMP ]] && continue
    status=0
    timeout 5 xclip -selection clipboard -o -t "$t" >"$out/$i.data" 2>/dev/null || status=$?
    printf '%s %s\n' "$t" "$status" >"$out/$i.status"
  done <"$out/TARGETS"
}

# The clipboard's text/uri-list as decoded paths, one a line.
clipboard_paths() {
  timeout 5 xclip -selection clipboard -o -t text/uri-list |
    python3 -c 'import sys, urllib.parse
for line in sys.stdin.buffer.read().split(b"\r\n"):
    if line:
        assert line.startswith(b"file://"), line
        sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(line[7:]) + b"\n")'
}

expect_uri_list_offered() {
  local got
  got=$(targets) || fail "$1: the clipboard offers nothing"
  grep -qxF text/uri-list <<<"$got" || fail "$1: text/uri-list not offered: $(tr '\n' ' ' <<<"$got")"
}

# Fails unless the clipboard offers MATE's list of files (all Caja reads)
# with the bytes of GNOME's, and neither is empty: expect_mate_list WHEN
expect_mate_list() {
  local kind
  for kind in gnome mate; do
    timeout 5 xclip -selection clipboard -o -t "x-special/$kind-copied-files" \
      >"$WORK/$kind-list" 2>/dev/null || fail "$1: x-special/$kind-copied-files is not offered"
  done
  [[ -s $WORK/gnome-list ]] || fail "$1: GNOME's list is empty"
  cmp -s "$WORK/gnome-list" "$WORK/mate-list" ||
    fail "$1: MATE's list differs from GNOME's: $(head -c 200 "$WORK/mate-list")"
}

# The pids of the holders started from program folder DIR.
holder_pids() { pgrep -f "^$1/clipholder " || true; }

# Presses KEY (Escape unless given) and waits up to 3 s for tonefield to
# end; fails unless it ended within 1 s. Sets ESCAPE_MS.
escape_and_time() {
  local start end key=${1:-Escape}
  start=$(date +%s%N)
  xdotool key --clearmodifiers "$key"
  for _ in $(seq 300); do
    kill -0 "$TF_PID" 2>/dev/null || break
    sleep 0.01
  done
  end=$(date +%s%N)
  kill -0 "$TF_PID" 2>/dev/null && fail "tonefield still runs 3 s after Escape"
  wait "$TF_PID" 2>/dev/null || true
  TF_PID=
  ESCAPE_MS=$(((end - start) / 1000000))
  ((ESCAPE_MS < 1000)) || fail "tonefield took $ESCAPE_MS ms to end after $key"
  note "tonefield ended $ESCAPE_MS ms after $key"
}

# Waits up to SECONDS for every pid given to be gone (not even a zombie).
wait_gone() {
  local seconds=$1 pid left
  shift
  for _ in $(seq $((seconds * 100))); do
    left=
    for pid in "$@"; do [[ -n $(ps -o stat= -p "$pid" 2>/dev/null) ]] && left+=" $pid"; done
    [[ -z $left ]] && return 0
    sleep 0.01
  done
  fail "still there after ${seconds}s:$(for pid in $left; do ps -o pid=,stat=,args= -p "$pid"; done)"
}

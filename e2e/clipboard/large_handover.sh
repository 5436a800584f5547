#!/usr/bin/env bash
# A file drop of 500 long names, larger than one property change may carry,
# is handed to the holder beside xfce4-clipman: the owner ends at once, no
# zombie child stays with it, and every target reads the same afterwards,
# the large ones (the URIs, GNOME's and MATE's lists) through incremental
# transfers. Then the holder copies 4 MB from xclip, which sends that much in
# pieces too, and serves it back.
#   large_handover.sh HANDOVER_OWNER
source "$TF_SOURCE/e2e/clipboard/clipboard_lib.sh"
owner=$1
export CLIPHOLDER=$TF_BUILD/bin/clipholder

long=$(printf 'ü%.0s' $(seq 100))
names=()
for i in $(seq -w 1 500); do names+=("$WORK/files/$i $long.wav"); done
start_clipman

mkfifo "$WORK/in"
"$owner" "${names[@]}" <"$WORK/in" >"$WORK/out" 2>"$WORK/err" &
owner_pid=$!
exec 4>"$WORK/in"
for _ in $(seq 100); do grep -q ready "$WORK/out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$WORK/out" || fail "the owner did not take the clipboard: $(cat "$WORK/err")"
dump_clipboard "$WORK/before"
size=$(stat -c %s "$WORK/before/1.data")
((size > 256 * 1024)) || fail "the first target has only $size bytes: too small to need pieces"

echo >&4
for _ in $(seq 300); do grep -qE '^(handed|kept)' "$WORK/out" && break; sleep 0.01; done
read -r outcome took_ms < <(grep -E '^(handed|kept)' "$WORK/out")
[[ $outcome == handed ]] || fail "the hand-over failed after ${took_ms:-?} ms: $(cat "$WORK/err")"
note "handed $size bytes of text/uri-list over in $took_ms ms"
[[ -z $(ps -o pid=,stat=,args= --ppid "$owner_pid") ]] ||
  fail "the owner keeps children: $(ps -o pid=,stat=,args= --ppid "$owner_pid")"
mapfile -t holders < <(pgrep -f "^$CLIPHOLDER " || true)
((${#holders[@]} == 1)) || fail "${#holders[@]} holders run"

start=$(date +%s%N)
exec 4>&-
wait_for_exit "$owner_pid" 3 || fail "the owner still runs 3 s after its input ended"
ms=$((($(date +%s%N) - start) / 1000000))
((ms < 1000)) || fail "the owner took $ms ms to end after the hand-over"
((exit_status == 0)) || fail "the owner failed: $(cat "$WORK/err")"
grep -q 'clipboard manager' "$WORK/err" && fail "Qt still waited for the clipboard manager"

dump_clipboard "$WORK/after"
diff -r "$WORK/before" "$WORK/after" >&2 || fail "the clipboard changed in the hand-over"
expect_mate_list "after the hand-over"
# With a manager reading along, xclip sometimes writes a piece before the
# holder has taken the one before (seen: a copy short by one 1 MB piece, the
# same on every read): this part runs without one.
kill "$CLIPMAN_PID"
wait "$CLIPMAN_PID" 2>/dev/null || true
head -c 3000000 /dev/urandom | base64 >"$WORK/big.txt"
xclip -selection clipboard -i "$WORK/big.txt"
wait_gone 1 "${holders[@]}"
xclip_window=$(owner_of CLIPBOARD)
"$CLIPHOLDER" $((xclip_window)) >"$WORK/reply" &
for _ in $(seq 300); do [[ -s $WORK/reply ]] && break; sleep 0.01; done
[[ $(cat "$WORK/reply") == o ]] || fail "the holder did not take xclip's text over"
[[ $(owner_of CLIPBOARD) != "$xclip_window" ]] || fail "xclip still owns the clipboard"
timeout 10 xclip -selection clipboard -o >"$WORK/big.got" || true
cmp "$WORK/big.got" "$WORK/big.txt" || fail "the 4 MB text differs: $(stat -c %s "$WORK/big.got") bytes; owner $(owner_of CLIPBOARD), holders $(pgrep -f "^$CLIPHOLDER " | tr "\n" " "), xclip window $xclip_window"
mapfile -t holders < <(pgrep -f "^$CLIPHOLDER " || true)
echo replaced | xclip -selection clipboard
wait_gone 1 "${holders[@]}"
echo "large_handover: ok"

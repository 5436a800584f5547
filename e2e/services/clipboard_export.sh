#!/usr/bin/env bash
# Puts file drops of tricky names on the clipboard through the Qt clipboard and
# reads them from another process with xclip, as a file manager pastes them.
#   clipboard_export.sh CLIPBOARD_OWNER
set -euo pipefail
owner=$1
dir=$(mktemp -d /tmp/tf-clip.XXXXXX)
owner_pid=
cleanup() {
  exec 4>&- 2>/dev/null || true
  [[ -n $owner_pid ]] && wait "$owner_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "clipboard_export: $*" >&2; exit 1; }

# Starts the owner with the given names and waits until it holds the clipboard.
start_owner() {
  rm -f "$dir/in" "$dir/out"
  mkfifo "$dir/in"
  "$owner" "$@" <"$dir/in" >"$dir/out" 2>"$dir/err" &
  owner_pid=$!
  exec 4>"$dir/in"
  for _ in $(seq 100); do grep -q ready "$dir/out" 2>/dev/null && return; sleep 0.1; done
  fail "the owner did not take the clipboard"
}
stop_owner() {
  exec 4>&-
  wait "$owner_pid" || fail "the owner failed: $(cat "$dir/err")"
  owner_pid=
}
paste() { xclip -selection clipboard -o -t "$1"; }

# Names and the URI text each must become.
names=("a b.wav" "c,d.wav" "#1.wav" "100%.wav" "Müller.wav" "it's \"q\".wav"
       $'\xff\xfe.wav' $'line\nbreak.wav' "x~y_z-1.wav" "[x]@?.wav")
encoded=("a%20b.wav" "c%2Cd.wav" "%231.wav" "100%25.wav" "M%C3%BCller.wav"
         "it%27s%20%22q%22.wav" "%FF%FE.wav" "line%0Abreak.wav" "x~y_z-1.wav" "%5Bx%5D%40%3F.wav")
paths=() uris=()
for i in "${!names[@]}"; do
  paths+=("$dir/${names[i]}")
  uris+=("file://$dir/${encoded[i]}")
  : >"${paths[i]}"
done

start_owner "${paths[@]}"
targets=$(paste TARGETS)
for t in text/uri-list x-special/gnome-copied-files x-special/mate-copied-files UTF8_STRING; do
  grep -qxF "$t" <<<"$targets" || fail "no target $t in: $targets"
done

paste text/uri-list >"$dir/got"
printf '%s\r\n' "${uris[@]}" >"$dir/want"
cmp "$dir/got" "$dir/want" || fail "text/uri-list differs: $(od -c "$dir/got" | head)"

# Decodes the pasted URIs back to bytes: exactly the files, in order.
mapfile -t lines < <(tr -d '\r' <"$dir/got")
(( ${#lines[@]} == ${#paths[@]} )) || fail "${#lines[@]} URIs for ${#paths[@]} files"
for i in "${!lines[@]}"; do
  escaped=${lines[i]#file://}
  printf -v path '%b' "${escaped//%/\\x}"
  [[ $path == "${paths[i]}" ]] || fail "URI $i names '$path', not '${paths[i]}'"
  [[ -e $path ]] || fail "URI $i names no file: $path"
done

# GNOME's and MATE's file managers read the same list under their own names.
{ printf 'copy'; printf '\n%s' "${uris[@]}"; } >"$dir/want"
for t in x-special/gnome-copied-files x-special/mate-copied-files; do
  paste "$t" >"$dir/got"
  cmp "$dir/got" "$dir/want" || fail "$t differs: $(od -c "$dir/got" | head)"
done

paste UTF8_STRING >"$dir/got"
grep -qxF "$dir/Müller.wav" "$dir/got" || fail "plain text lacks the paths: $(cat "$dir/got")"
grep -qxF "$dir/it's \"q\".wav" "$dir/got" || fail "plain text lacks the quoted path"
stop_owner

# An empty drop still offers a file list, with no files in it.
start_owner
targets=$(paste TARGETS)
grep -qxF text/uri-list <<<"$targets" || fail "empty drop: no text/uri-list in: $targets"
[[ -z $(paste text/uri-list | od -An -c) ]] || fail "empty drop: files in text/uri-list"
for t in x-special/gnome-copied-files x-special/mate-copied-files; do
  [[ $(paste "$t") == copy ]] || fail "empty drop: $t is not 'copy'"
done
stop_owner
echo "clipboard_export: ok"

#!/usr/bin/env bash
# A damaged feature cache and a read-only cache folder: the real tonefield
# still starts and arranges by sound, and says what it did with the cache in
# one stderr line. A run after the damaged one finds a working cache again.
source "$TF_SOURCE/e2e/lib/common.sh"

program=$WORK/program
make_program_folder "$program" recording
for tone in a:440 b:2000 c:700 d:3100; do sine_wav "$program/${tone%%:*}.wav" "${tone#*:}" 1; done
export XDG_CACHE_HOME=$WORK/cache
folder=$XDG_CACHE_HOME/tonefield
database=$folder/sound-features.sqlite

# Root reads and writes any folder; without the override capabilities a
# read-only folder is read-only to it too.
run=()
if [[ $(id -u) == 0 ]]; then
  run=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
fi

# Runs tonefield --arrange=sound until it has arranged the board, then ends it.
arrange_once() {
  : >"$program/spoken"
  (cd "$program" && exec "${run[@]}" ./tonefield --arrange=sound >"$program/stdout" 2>"$program/stderr") &
  TF_PID=$!
  for _ in $(seq 300); do
    spoken "$program" | grep -qx '100,2,Arranged by sound' && break
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$program/stderr")"
    sleep 0.1
  done
  spoken "$program" | grep -qx '100,2,Arranged by sound' || fail "never arranged: $(spoken "$program")"
  xdotool key Escape
  wait_tonefield_ended 3
}

# Fails unless stderr holds exactly the line LINE.
expect_stderr() {
  [[ $(cat "$program/stderr") == "$1" ]] || fail "stderr: $(cat "$program/stderr"); expected: $1"
}

# A file that is no database.
mkdir -p "$folder"
head -c 3000 /dev/urandom >"$database"
cp "$database" "$WORK/damaged"
arrange_once
aside=$(cd "$folder" && ls -d sound-features.sqlite.set-aside-*)
[[ $(wc -l <<<"$aside") == 1 ]] || fail "set aside: $aside"
cmp -s "$folder/$aside" "$WORK/damaged" || fail "the set-aside file is not the damaged one"
expect_stderr "tonefield: the sound cache $database cannot be used (file is not a database); set aside as $folder/$aside and made anew"
note "damaged cache: $(cat "$program/stderr")"

# The new cache works: nothing more to say.
arrange_once
expect_stderr ""
[[ $(ls "$folder" | wc -l) == 2 ]] || fail "cache folder: $(ls "$folder")"

# A read-only folder: no cache for the run, and nothing in the folder changes.
before=$(ls -l --time-style=full-iso "$folder"; md5sum "$database")
chmod 500 "$folder"
trap 'chmod 700 "$folder"; e2e_cleanup' EXIT
arrange_once
expect_stderr "tonefield: cannot write the sound cache folder $folder: Permission denied; running without a cache"
chmod 700 "$folder"
after=$(ls -l --time-style=full-iso "$folder"; md5sum "$database")
[[ $after == "$before" ]] || fail "the read-only folder changed: $before -> $after"
echo "cache_faults: ok"

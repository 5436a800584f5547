#!/usr/bin/env bash
# A damaged feature cache, one another program is writing, one of a newer
# schema, and a read-only cache folder: the real tonefield still starts and
# arranges by sound, and says what it did with the cache in one stderr line.
# A run after the damaged one finds a working cache again; the other
# program's commit holds; the newer cache and the read-only folder are left
# as they were.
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

# Starts tonefield --arrange=sound and waits until it has arranged the board.
arrange_start() {
  : >"$program/spoken"
  (cd "$program" && exec "${run[@]}" ./tonefield --arrange=sound >"$program/stdout" 2>"$program/stderr" 3>&-) &
  TF_PID=$!
  for _ in $(seq 300); do
    spoken "$program" | grep -qx '100,2,Arranged by sound' && break
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$program/stderr")"
    sleep 0.1
  done
  spoken "$program" | grep -qx '100,2,Arranged by sound' || fail "never arranged: $(spoken "$program")"
}

# Ends the tonefield arrange_start started.
arrange_end() {
  xdotool key Escape
  wait_tonefield_ended 3
}

# Runs tonefield --arrange=sound until it has arranged the board, then ends it.
arrange_once() {
  arrange_start
  arrange_end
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

# Another program writing the cache, as a second tonefield would: the sqlite3
# shell holds its write lock for 3 s, and at least until tonefield has
# arranged, then commits while tonefield still runs. Tonefield arranges
# without the cache and says so once; the file stays where it is, and the
# other program's row is in it. A changed sound gives tonefield something
# to write.
touch "$program/a.wav"
inode=$(stat -c %i "$database")
entries=$(ls "$folder")
mkfifo "$WORK/shell_in"
sqlite3 -bail "$database" <"$WORK/shell_in" >"$WORK/shell_out" 2>&1 &
shell=$!
exec 3>"$WORK/shell_in"
echo "BEGIN IMMEDIATE; INSERT INTO sounds VALUES ('/other/run.wav', 5, 6, 1, x'0000803f');" >&3
echo ".system touch '$WORK/locked'" >&3
for _ in $(seq 100); do [[ -e $WORK/locked ]] && break; sleep 0.1; done
[[ -e $WORK/locked ]] || fail "the sqlite3 shell took no lock: $(cat "$WORK/shell_out")"
locked_at=$SECONDS
arrange_start
while ((SECONDS - locked_at < 3)); do sleep 0.1; done
# Ends by .quit: the end of input alone would not come while tonefield's
# children might still hold the fifo.
printf 'COMMIT;\n.quit\n' >&3
exec 3>&-
wait "$shell" || fail "the other program's commit failed: $(cat "$WORK/shell_out")"
kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended before the other program committed"
arrange_end
expect_stderr "tonefield: the sound cache $database is in use by another program (database is locked); running without a cache"
note "locked cache: $(cat "$program/stderr")"
[[ $(ls "$folder") == "$entries" ]] || fail "cache folder: $(ls "$folder"); before: $entries"
[[ $(stat -c %i "$database") == "$inode" ]] || fail "the locked database was replaced"
[[ $(sqlite3 "$database" "SELECT count(*) FROM sounds WHERE path = '/other/run.wav'") == 1 ]] ||
  fail "the other program's row is lost"

# A cache of a newer schema: no cache for the run, and the file is left as it was.
sqlite3 "$database" "PRAGMA user_version = 2"
before=$(md5sum "$database")
arrange_once
expect_stderr "tonefield: the sound cache $database cannot be used (it has schema version 2, newer than this program's 1; left as it is); running without a cache"
[[ $(md5sum "$database") == "$before" ]] || fail "the newer cache changed"
[[ $(ls "$folder") == "$entries" ]] || fail "cache folder: $(ls "$folder"); before: $entries"
sqlite3 "$database" "PRAGMA user_version = 1"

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

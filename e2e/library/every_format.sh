#!/usr/bin/env bash
# `tonefield --all-formats`: a 1 kHz tone stored in each listed format plays at
# 1 kHz and at the level the file itself holds. Each file lies alone in its
# folder, so the program's gain is the same for every run; the 16-bit WAV run
# gives that gain. Lossy formats change the level a little: the expectation is
# the decoded file's own level, not the level the tone was written at.
source "$TF_SOURCE/e2e/lib/common.sh"

tool=$TF_BUILD/e2e/library/tone_file
program=$WORK/program
make_program_folder "$program" recording

# Plays FOLDER's one file and records it into FILE.
play_and_record() {
  local folder=$1 capture=$2
  : >"$program/spoken"
  (cd "$program" && exec ./tonefield --all-formats "$folder" >"$WORK/stdout" 2>"$WORK/stderr") &
  TF_PID=$!
  for _ in $(seq 100); do
    [[ -s $program/spoken ]] && break
    kill -0 "$TF_PID" 2>/dev/null || fail "tonefield ended: $(cat "$WORK/stderr")"
    sleep 0.1
  done
  [[ $(spoken "$program") == "100,2,Showing all, 1 files" ]] || fail "spoken: $(spoken "$program")"
  sleep 0.5
  record 1.5 "$capture"
  xdotool key Escape
  wait_tonefield_ended 3
}

formats=(wav flac aiff aifc ogg opus mp3 w64 rf64 caf au)
for ext in "${formats[@]}"; do
  rate=44100
  [[ $ext == opus ]] && rate=48000  # Opus stores 48 kHz only
  mkdir -p "$WORK/$ext"
  "$tool" write "$WORK/$ext/tone.${ext^^}" 2 "$rate" 1000 0.5 || fail "cannot write $ext"
  read -r file_level _ _ _ < <("$tool" measure "$WORK/$ext/tone.${ext^^}")
  play_and_record "$WORK/$ext" "$WORK/$ext.raw"
  read -r left right left_hz right_hz < <("$tool" measure-raw "$WORK/$ext.raw")
  echo "$ext $file_level $left $right $left_hz $right_hz" >>"$WORK/levels"
  note "$ext: file $file_level dB, played $left / $right dB at $left_hz / $right_hz Hz"
done

python3 - "$WORK/levels" <<'PY'
import sys

rows = [line.split() for line in open(sys.argv[1])]
levels = {r[0]: [float(v) for v in r[1:]] for r in rows}
ref_file, ref_left, ref_right = levels["wav"][:3]
failures = []
SILENT = -100  # dB: a channel the pan leaves without sound
if max(ref_left, ref_right) <= SILENT:
    failures.append("the WAV run is silent")
for ext, (file_db, left, right, left_hz, right_hz) in levels.items():
    # The gain from the file to each channel, against the WAV run's; a channel
    # silent there stays silent.
    for side, played, ref, hz in (("left", left, ref_left, left_hz),
                                  ("right", right, ref_right, right_hz)):
        if ref <= SILENT:
            if played > SILENT:
                failures.append(f"{ext} {side}: {played:.1f} dB where the WAV run is silent")
            continue
        off = (played - file_db) - (ref - ref_file)
        if abs(off) > 0.1:
            failures.append(f"{ext} {side}: {off:+.3f} dB off the WAV run")
        if abs(hz - 1000) > 1:
            failures.append(f"{ext} {side}: {hz:.2f} Hz")
if failures:
    print("FAIL:", "; ".join(failures))
    sys.exit(1)
PY
echo "every_format: ok"

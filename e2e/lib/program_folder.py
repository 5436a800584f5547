"""Makes program folders: a copy of tonefield next to a voxlet.

  program_folder.py DIR BIN-FOLDER [VOXLET]
      copies BIN-FOLDER's tonefield into DIR, with a voxlet that is "real"
      (BIN-FOLDER's own, the default), "recording" (appends each text,
      NUL-ended, to DIR/spoken), "numbered" (as recording, each text after
      its process id and a blank), "timed" (appends "SECONDS TEXT" lines to
      DIR/spoken), "silent" (says nothing) or "logged" (BIN-FOLDER's own
      voxlet, as voxlet.real, behind a wrapper that appends "PID start
      ARGUMENT" and "PID end STATUS", NUL-ended, to DIR/voxlet.log)
"""
import os
import shutil
import sys

# The voxlet stand-ins, by kind; "real" copies the built voxlet instead.
STAND_INS = {
    # Appends its argument text, NUL-ended, to DIR/spoken. Holds a lock while
    # appending: printf may write a text with a newline in two pieces, which
    # another stand-in could split.
    "recording": """#!/bin/sh
dir=$(dirname "$0")
exec 9>>"$dir/spoken.lock"
flock 9
printf '%s\\0' "$*" >>"$dir/spoken"
""",
    # As "recording", with the process id first. Two announcements made a
    # moment apart may append in either order, but tonefield starts each
    # voxlet itself, one after the other, so the ids tell the order they
    # were made in.
    "numbered": """#!/bin/sh
dir=$(dirname "$0")
exec 9>>"$dir/spoken.lock"
flock 9
printf '%s %s\\0' "$$" "$*" >>"$dir/spoken"
""",
    # Appends the wall-clock time and the text of each announcement, one a line.
    "timed": '#!/bin/sh\necho "$(date +%s.%N) $*" >>"$(dirname "$0")/spoken"\n',
    # Says nothing.
    "silent": "#!/bin/sh\n",
    # Runs the real voxlet and logs its start and how it ended: 0 when it
    # spoke to the end, 143 when SIGTERM stopped it. The stop that the program
    # sends reaches this wrapper, which passes it on; the trap comes first, so
    # a stop that arrives at once is passed on too.
    "logged": """#!/bin/bash
child= stopped=
trap 'stopped=1; [[ -n $child ]] && kill -TERM "$child" 2>/dev/null' TERM
dir=${0%/*}
log() { { flock 9; printf '%s\\0' "$*" >>"$dir/voxlet.log"; } 9>>"$dir/voxlet.lock"; }
log "$$ start $*"
"$dir/voxlet.real" "$@" &
child=$!
[[ -z $stopped ]] || kill -TERM "$child" 2>/dev/null
status=0
wait "$child" || status=$?
# A stop interrupts wait; voxlet's own status comes with the next one.
while kill -0 "$child" 2>/dev/null; do
  status=0
  wait "$child" || status=$?
done
log "$$ end $status"
""",
}


def make(folder, bin_dir, voxlet="real"):
    """Makes folder (and its parents) with tonefield and a voxlet of that kind."""
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(bin_dir, "tonefield"), folder)
    if voxlet == "real":
        shutil.copy(os.path.join(bin_dir, "voxlet"), folder)
        return folder
    if voxlet == "logged":
        shutil.copy(os.path.join(bin_dir, "voxlet"), os.path.join(folder, "voxlet.real"))
    stand_in = os.path.join(folder, "voxlet")
    with open(stand_in, "w") as f:
        f.write(STAND_INS[voxlet])
    os.chmod(stand_in, 0o755)
    return folder


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] and sys.argv[3] not in ["real", *STAND_INS]:
        sys.exit(__doc__)
    make(*sys.argv[1:])


if __name__ == "__main__":
    main()

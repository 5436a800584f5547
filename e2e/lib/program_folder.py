"""Makes program folders: a copy of tonefield next to a voxlet.

  program_folder.py DIR BIN-FOLDER [VOXLET]
      copies BIN-FOLDER's tonefield into DIR, with a voxlet that is "real"
      (BIN-FOLDER's own, the default), "recording" (appends each text,
      NUL-ended, to DIR/spoken), "numbered" (as recording, each text after
      its process id and a blank), "timed" (appends "SECONDS TEXT" lines to
      DIR/spoken) or "silent" (says nothing)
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
}


def make(folder, bin_dir, voxlet="real"):
    """Makes folder (and its parents) with tonefield and a voxlet of that kind."""
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(bin_dir, "tonefield"), folder)
    if voxlet == "real":
        shutil.copy(os.path.join(bin_dir, "voxlet"), folder)
        return folder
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

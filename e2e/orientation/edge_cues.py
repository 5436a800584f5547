"""Finds the edge cue's bumps in a capture and tells the side of each.

  edge_cues.py CAPTURE FREQ
Prints one line, "cues=N sides=S...", S being L, R or C for each bump: L when
its left channel stands 20 dB or more above its right, R the other way, C
otherwise. A bump is a run of 20 ms frames in which FREQ stands above -40
dBFS, after at least 60 ms below it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tone_level import RATE, goertzel, hann_windowed, read_channels, to_db  # noqa: E402

# 20 ms frames: the board's tones, 440 Hz and up, leak little into 180 Hz.
FRAME = RATE // 50
THRESHOLD_DB = -40.0
QUIET_FRAMES = 3
SIDE_DB = 20.0


def main():
    left, right = read_channels(sys.argv[1], 0)
    freq = float(sys.argv[2])
    cues, quiet, current = [], QUIET_FRAMES, None
    for start in range(0, min(len(left), len(right)) - FRAME, FRAME):
        levels = [to_db(goertzel(hann_windowed(ch[start:start + FRAME]), freq))
                  for ch in (left, right)]
        if max(levels) > THRESHOLD_DB:
            if current is None and quiet >= QUIET_FRAMES:
                current = levels
                cues.append(current)
            elif current is not None:
                current[0], current[1] = max(current[0], levels[0]), max(current[1], levels[1])
            quiet = 0
        else:
            quiet += 1
            current = None if quiet >= QUIET_FRAMES else current
    sides = "".join("L" if l - r >= SIDE_DB else "R" if r - l >= SIDE_DB else "C" for l, r in cues)
    print("cues=%d sides=%s levels=%s" % (len(cues), sides,
                                          ",".join("%.0f/%.0f" % (l, r) for l, r in cues)))


if __name__ == "__main__":
    main()

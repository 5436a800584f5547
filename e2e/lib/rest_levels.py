"""Tells whether each rest of a walked board sounds as the program says.

  rest_levels.py FIRST_HZ STEP_HZ COUNT RESTS
      The board holds COUNT files f000, f001, ..., file k a sine of
      FIRST_HZ + k * STEP_HZ (whole multiples of 10 Hz, 20 Hz apart or more).
      RESTS has one line per rest, tab-separated: a label, what Tab said
      there and the capture made there (s16le, 48 kHz, stereo). Tab must say
      "fNNN, column C row R, 0 away", so the position rests on fNNN's cell:
      fNNN is heard at full volume and centred, every other file is more than
      500 units away and silent. The first rest gives the reference: the level
      of a file heard on its cell, which must be the level of the generated
      sine. Every rest must hear its file at the reference level within what
      two measurements can differ, in both channels, and no other file at all.
      Prints one line per rest and ends with status 1 when any rest fails.
"""
import math
import operator
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from position import FLOOR_DB, SEGMENT, SINE_DB, TOLERANCE_DB, allowed_db  # noqa: E402
from tone_level import RATE, read_channels, to_db  # noqa: E402

TAB = re.compile(r"^f(\d{3}), column (\d+) row (\d+), (\d+) away$")


def tables(freqs):
    """Per frequency, the cosine and sine of one segment under a periodic Hann
    window scaled to keep a sine's amplitude (as tone_level.hann_windowed)."""
    step = 2.0 * math.pi / SEGMENT
    window = [1.0 - math.cos(step * i) for i in range(SEGMENT)]
    out = []
    for f in freqs:
        w = 2.0 * math.pi * f / RATE
        out.append(([window[i] * math.cos(w * i) for i in range(SEGMENT)],
                    [window[i] * math.sin(w * i) for i in range(SEGMENT)]))
    return out


def levels(capture, trig):
    """Per file, the median over segments of 0.1 s of its level in dBFS in
    the left and the right channel."""
    left, right = read_channels(capture)
    count = len(left) // SEGMENT
    if count < 3:
        sys.exit("rest_levels: %s holds less than 3 segments" % capture)
    per_file = [([], []) for _ in trig]
    for k in range(count):
        part = slice(k * SEGMENT, (k + 1) * SEGMENT)
        for channel, samples in enumerate((left[part], right[part])):
            for (cos_t, sin_t), store in zip(trig, per_file):
                re_ = sum(map(operator.mul, samples, cos_t))
                im = sum(map(operator.mul, samples, sin_t))
                store[channel].append(to_db(2.0 * math.hypot(re_, im) / SEGMENT))
    return [tuple(statistics.median(v) for v in pair) for pair in per_file]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    first, step, count = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
    freqs = [first + k * step for k in range(count)]
    if any(f % 10 for f in freqs) or step < 20:
        sys.exit("rest_levels: the frequencies must be whole multiples of 10 Hz, 20 Hz apart or more")
    with open(sys.argv[4]) as f:
        rests = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    trig = tables(freqs)
    reference = None
    failed = 0
    for label, said, capture in rests:
        heard = levels(capture, trig)
        loud = ["f%03d %.2f/%.2f" % (k, *lv) for k, lv in enumerate(heard) if max(lv) > FLOOR_DB]
        why = []
        m = TAB.match(said)
        if not m:
            why.append("Tab does not name a file here")
        elif m.group(4) != "0":
            why.append("the position does not rest on a file")
        if m and int(m.group(1)) < count:
            k = int(m.group(1))
            lv = heard[k]
            if reference is None:
                reference = lv
                for side, v in zip(("left", "right"), lv):
                    if abs(v - SINE_DB) > allowed_db(SINE_DB, TOLERANCE_DB):
                        why.append("the first file is at %.2f dB %s, the sine is %.2f dB" % (v, side, SINE_DB))
            if any(abs(v - r) > 2 * allowed_db(r, TOLERANCE_DB) for v, r in zip(lv, reference)):
                why.append("f%03d is at %.2f/%.2f dB, on its cell a file gives %.2f/%.2f dB"
                           % ((k,) + tuple(lv) + tuple(reference)))
            others = [x for x in loud if not x.startswith("f%03d " % k)]
            if others:
                why.append("other files are heard: " + ", ".join(others))
        elif m:
            why.append("Tab names a file the board does not hold")
        print("%-22s Tab: %-34s heard: %-40s %s" % (label, "'%s'" % said, ", ".join(loud) or "nothing",
                                                     "FAIL: " + "; ".join(why) if why else "ok"))
        failed += bool(why)
    print("%d rests, %d failed" % (len(rests), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

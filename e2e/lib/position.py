"""Finds the listening position that explains what a capture of the board holds.

  position.py locate CAPTURE FREQ:CELLX:CELLY... [--level DB] [--damp CB]
                     [--tolerance DB] [--skip SECONDS]
      Measures each file's sine in both channels and prints the whole-unit
      positions whose predicted levels all lie within the tolerance (the
      error allowed for a loud tone; a quiet one is allowed what the 16-bit
      rounding of the capture can do to it):
      "x=X y=Y residual=R xmin=A xmax=B ymin=C ymax=D segments=N"; (X, Y) fits best, R is
      its worst difference in dB between a heard and a predicted level, and
      A..B, C..D bound every fitting position. Ends with status 1 when no
      position fits, 2 when the fitting positions lie apart (the sound cannot
      tell them apart). Give every file of the board: a file left out is not
      checked. The frequencies must be whole multiples of 10 Hz, 20 Hz apart
      or more: each level is the median over segments of 0.1 s.
  position.py compare BEFORE AFTER HAND
      BEFORE and AFTER are lines printed by locate, HAND one of left, right,
      up, down. Prints "VERDICT along=LO..HI across=LO..HI": the movement the
      sound proves along the hand's direction and across it, and the verdict
      "against" (it moved opposite to the hand), "across" (it moved sideways),
      "with" (it moved the hand's way and not sideways) or "still" (no move
      is proven).

The levels follow the listening tick: d = floor(sqrt(dx^2 + dy^2)); volume in
hundredths of a dB = clamp(-10 d - damp, -5000, 0), the file silent when it
reaches -5000; pan = clamp(20 (cellX - x), -10000, 10000); a positive pan lowers
the left channel by pan / 100 dB, a negative one the right channel by -pan / 100
dB; a channel lowered by 100 dB or more is silent. Positions stay within 300
units of the outermost cells.
"""
import argparse
import math
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tone_level import RATE, goertzel, hann_windowed, read_channels, to_db  # noqa: E402

# sine_wav writes sines at half of full scale.
SINE_DB = 20 * math.log10(0.5)
# Levels below this count as silence: the null sink records exact zeros, and
# a tone this low spans only a few steps of the 16-bit capture.
FLOOR_DB = -80.0
# A file is taken as heard when it stands this far above the floor.
HEARD_DB = FLOOR_DB + 6.0
# Loud tones measure within 0.01 dB of their prediction, capture after capture.
TOLERANCE_DB = 0.03
# Each sample of the capture is rounded to 16 bits, maybe twice on its way (the
# mixer's output, the sound server's record stream); the Goertzel amplitude of
# a tone can then be off by at most that many steps in all.
ROUNDING_STEPS = 2
STEP = 1 / 32768.0
MARGIN = 300
SILENT_CB = -5000
MUTE_CB = -10000
CLUSTER_GAP = 2
# Segments of 0.1 s: the board's frequencies, whole multiples of 10 Hz, fill
# each with whole cycles and so do not leak into one another.
SEGMENT = RATE // 10


class File:
    def __init__(self, text):
        freq, x, y = text.split(":")
        self.freq = float(freq)
        self.x = int(x)
        self.y = int(y)
        self.left = self.right = None

    def name(self):
        return "%g Hz at (%d, %d)" % (self.freq, self.x, self.y)


def predicted_db(f, x, y, level_db, damp_cb):
    """(left, right) level of file f heard at (x, y), None for a silent channel."""
    d = math.floor(math.sqrt((x - f.x) ** 2 + (y - f.y) ** 2))
    volume = max(min(-10 * d - damp_cb, 0), SILENT_CB)
    if volume <= SILENT_CB:
        return None, None
    pan = max(min(20 * (f.x - x), -MUTE_CB), MUTE_CB)
    left = volume - pan if pan > 0 else volume
    right = volume + pan if pan < 0 else volume
    return tuple(None if cb <= MUTE_CB else level_db + cb / 100.0 for cb in (left, right))


def allowed_db(predicted, tolerance_db):
    """The error allowed for a channel predicted at this level: the tolerance,
    and what the rounding to 16 bits can do to a tone that low."""
    amplitude = 10 ** (max(predicted, FLOOR_DB) / 20)
    return tolerance_db + 20 * math.log10(1 + ROUNDING_STEPS * STEP / amplitude)


def channel_error(predicted, measured):
    """Difference in dB, both sides taken no lower than the floor."""
    return abs(max(predicted, FLOOR_DB) - max(measured, FLOOR_DB))


def misfit(files, x, y, args, limit=math.inf):
    """(worst error over allowed error, worst error in dB) over the channels of
    files at (x, y); stops early once the first passes limit."""
    worst = worst_db = 0.0
    for f in files:
        for p, m in zip(predicted_db(f, x, y, args.level, args.damp), (f.left, f.right)):
            p = FLOOR_DB if p is None else p
            e = channel_error(p, m)
            worst = max(worst, e / allowed_db(p, args.tolerance))
            worst_db = max(worst_db, e)
        if worst > limit:
            break
    return worst, worst_db


def bounds(files):
    xs = [f.x for f in files]
    ys = [f.y for f in files]
    return (-MARGIN, max(xs) + MARGIN, -MARGIN, max(ys) + MARGIN)


def candidates(anchor, distance, spread, box):
    """Whole-unit positions whose truncated distance from anchor lies within
    distance +- spread, inside box."""
    lo = max(distance - spread, 0)
    hi = distance + spread + 1
    x0, x1, y0, y1 = box
    for dx in range(-hi, hi + 1):
        x = anchor.x + dx
        if x < x0 or x > x1:
            continue
        inner = lo * lo - dx * dx
        outer = hi * hi - dx * dx
        if outer <= 0:
            continue
        first = math.ceil(math.sqrt(inner)) if inner > 0 else 0
        last = math.isqrt(outer - 1)
        for dy in range(first, last + 1):
            for y in {anchor.y + dy, anchor.y - dy}:
                if y0 <= y <= y1:
                    yield x, y


def clusters(points):
    """Groups points that lie within CLUSTER_GAP of each other."""
    left = set(points)
    groups = []
    while left:
        seed = left.pop()
        group, todo = [seed], [seed]
        while todo:
            px, py = todo.pop()
            near = [q for q in left if abs(q[0] - px) <= CLUSTER_GAP and abs(q[1] - py) <= CLUSTER_GAP]
            for q in near:
                left.discard(q)
                group.append(q)
                todo.append(q)
        groups.append(group)
    return groups


def describe(files, x, y, level_db, damp_cb):
    rows = []
    for f in files:
        pl, pr = predicted_db(f, x, y, level_db, damp_cb)
        show = lambda v: "silent" if v is None else "%.2f" % v  # noqa: E731
        rows.append(
            "  %s: heard %.2f / %.2f dB, predicted %s / %s" % (f.name(), f.left, f.right, show(pl), show(pr))
        )
    return "\n".join(rows)


def measure(files, capture, skip_seconds):
    """Sets each file's level per channel: the median over the capture's
    segments, so that a dropout or a glitch of the recording in one or two
    of them changes nothing. Returns the number of segments."""
    left, right = read_channels(capture, skip_seconds)
    count = len(left) // SEGMENT
    if count < 3:
        sys.exit("position: the capture %s holds less than %d segments after the skip" % (capture, 3))
    levels = {id(f): ([], []) for f in files}
    for k in range(count):
        part = slice(k * SEGMENT, (k + 1) * SEGMENT)
        wl, wr = hann_windowed(left[part]), hann_windowed(right[part])
        for f in files:
            levels[id(f)][0].append(to_db(goertzel(wl, f.freq)))
            levels[id(f)][1].append(to_db(goertzel(wr, f.freq)))
    for f in files:
        f.left, f.right = (statistics.median(v) for v in levels[id(f)])
    return count


def locate(args):
    files = [File(t) for t in args.files]
    freqs = sorted(f.freq for f in files)
    if any(f % 10 for f in freqs) or any(b - a < 20 for a, b in zip(freqs, freqs[1:])):
        sys.exit("position: the frequencies must be whole multiples of 10 Hz, 20 Hz apart or more")
    segments = measure(files, args.capture, args.skip)
    heard = [f for f in files if max(f.left, f.right) > HEARD_DB]
    if not heard:
        print("position: no file is heard, so no position can be found\n%s"
              % describe(files, 0, 0, args.level, args.damp), file=sys.stderr)
        return 1
    # The louder channel of a file carries its volume alone: it gives the distance.
    loudest = max(heard, key=lambda f: max(f.left, f.right))
    volume_cb = 100 * (max(loudest.left, loudest.right) - args.level)
    distance = max(round((-volume_cb - args.damp) / 10), 0)
    spread = math.ceil(allowed_db(max(loudest.left, loudest.right), args.tolerance) * 10) + 2
    fitting, best, best_fit, best_db = [], None, math.inf, math.inf
    for x, y in candidates(loudest, distance, spread, bounds(files)):
        fit, worst_db = misfit([loudest] + files, x, y, args, max(1.0, best_fit))
        if fit <= 1.0:
            fitting.append((x, y))
        if fit < best_fit:
            best, best_fit, best_db = (x, y), fit, worst_db
    if not fitting:
        where = "nowhere near" if best is None else "best (%d, %d), off by %.2f dB" % (best + (best_db,))
        print("position: no position explains the sound within the tolerance (%s)\n%s"
              % (where, describe(files, *(best or (0, 0)), args.level, args.damp)),
              file=sys.stderr)
        return 1
    groups = clusters(fitting)
    if len(groups) > 1:
        spans = ["x %d..%d y %d..%d" % (min(p[0] for p in g), max(p[0] for p in g),
                                         min(p[1] for p in g), max(p[1] for p in g)) for g in groups]
        print("position: the sound fits %d separate places: %s\n%s"
              % (len(groups), "; ".join(spans), describe(files, *best, args.level, args.damp)),
              file=sys.stderr)
        return 2
    xs = [p[0] for p in fitting]
    ys = [p[1] for p in fitting]
    print(describe(files, *best, args.level, args.damp), file=sys.stderr)
    print("x=%d y=%d residual=%.3f xmin=%d xmax=%d ymin=%d ymax=%d segments=%d"
          % (best[0], best[1], best_db, min(xs), max(xs), min(ys), max(ys), segments))
    return 0


def parse_line(text):
    fields = dict(part.split("=", 1) for part in text.split())
    return {k: float(v) for k, v in fields.items()}


HANDS = {"right": ("x", 1), "left": ("x", -1), "down": ("y", 1), "up": ("y", -1)}


def compare(args):
    before, after = parse_line(args.before), parse_line(args.after)
    axis, sign = HANDS[args.hand]
    other = "y" if axis == "x" else "x"

    def moved(a):  # the range of after - before along axis a
        return after[a + "min"] - before[a + "max"], after[a + "max"] - before[a + "min"]

    lo, hi = moved(axis)
    along = (lo, hi) if sign > 0 else (-hi, -lo)
    across = moved(other)
    if along[1] < 0:
        verdict = "against"
    elif across[0] > 0 or across[1] < 0:
        verdict = "across"
    elif along[0] > 0:
        verdict = "with"
    else:
        verdict = "still"
    print("%s along=%d..%d across=%d..%d" % ((verdict,) + along + across))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    loc = sub.add_parser("locate")
    loc.add_argument("capture")
    loc.add_argument("files", nargs="+", metavar="FREQ:CELLX:CELLY")
    loc.add_argument("--level", type=float, default=SINE_DB, help="level of each sine, dBFS")
    loc.add_argument("--damp", type=int, default=0, help="extra damping, hundredths of a dB")
    loc.add_argument("--tolerance", type=float, default=TOLERANCE_DB, help="dB")
    loc.add_argument("--skip", type=float, default=0.2, help="seconds at the start left out")
    cmp_ = sub.add_parser("compare")
    cmp_.add_argument("before")
    cmp_.add_argument("after")
    cmp_.add_argument("hand", choices=sorted(HANDS))
    args = parser.parse_args()
    return locate(args) if args.command == "locate" else compare(args)


if __name__ == "__main__":
    sys.exit(main())

"""Checks position.py on captures made here from the tick's level rules.

  position_test.py   (ends with status 1 on the first wrong answer)
"""
import array
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import position  # noqa: E402

BOARD = ["440:0:0", "610:550:0", "970:1100:0", "1370:0:550"]
RATE = 48000


def write_capture(path, levels_db, seconds=0.8):
    """Writes a capture in which each board file sounds at its (left, right)
    level in dBFS, None for silence."""
    freqs = [float(t.split(":")[0]) for t in BOARD]
    gains = [tuple(0.0 if v is None else 10 ** (v / 20) for v in pair) for pair in levels_db]
    data = array.array("h")
    for n in range(int(seconds * RATE)):
        left = right = 0.0
        for freq, (gl, gr) in zip(freqs, gains):
            s = math.sin(2 * math.pi * freq * n / RATE)
            left += gl * s
            right += gr * s
        data.append(round(left * 32767))
        data.append(round(right * 32767))
    with open(path, "wb") as out:
        data.tofile(out)


def capture(path, x, y):
    """Writes a capture of the board heard at (x, y)."""
    files = [position.File(t) for t in BOARD]
    write_capture(path, [position.predicted_db(f, x, y, position.SINE_DB, 0) for f in files])


def locate(path):
    run = subprocess.run([sys.executable, os.path.join(HERE, "position.py"), "locate", path] + BOARD,
                         capture_output=True, text=True)
    fields = position.parse_line(run.stdout) if run.returncode == 0 else {}
    return run.returncode, fields


def check(claim, ok):
    print("%s: %s" % ("ok" if ok else "WRONG", claim))
    if not ok:
        sys.exit(1)


def main():
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "capture.raw")
        # Where both a and d are heard, or one file with its pan: one place.
        for x, y in [(0, 0), (0, 550), (0, 275), (33, 448), (-27, 300), (120, 200), (-300, -300), (300, 300)]:
            capture(path, x, y)
            status, got = locate(path)
            check("(%d, %d) is found" % (x, y), status == 0 and (got["x"], got["y"]) == (x, y))
            check("(%d, %d) is bounded within two units" % (x, y),
                  got["xmin"] <= x <= got["xmax"] and got["ymin"] <= y <= got["ymax"]
                  and got["xmax"] - got["xmin"] <= 2 and got["ymax"] - got["ymin"] <= 4)
        # Only a heard, 18 right and 18 below: 18 above sounds the same.
        capture(path, 18, 18)
        check("a mirror image is reported as a second place", locate(path)[0] == 2)
        # Close to row 1 the distances hardly change with y: y is only bounded.
        capture(path, 700, 10)
        status, got = locate(path)
        check("near row 1, x is told and y bounded", status == 0 and got["xmax"] - got["xmin"] <= 2
              and got["ymin"] <= 10 <= got["ymax"] and got["ymin"] <= -10 <= got["ymax"])
        # a and d both centred and 140 units away: they lie 550 apart.
        write_capture(path, [(-20, -20), (None, None), (None, None), (-20, -20)])
        check("a sound no position gives is refused", locate(path)[0] == 1)
        # The pan of (30, 300) with the volumes of (0, 300).
        files = [position.File(t) for t in BOARD]
        levels = [position.predicted_db(f, 0, 300, position.SINE_DB, 0) for f in files]
        levels = [(l, r - 6) if l is not None else (l, r) for l, r in levels]
        write_capture(path, levels)
        check("volumes and pans of two places are refused", locate(path)[0] == 1)
        capture(path, 550, 550)
        check("silence tells no position", locate(path)[0] == 1)
    line = "x=%d y=%d residual=0 xmin=%d xmax=%d ymin=%d ymax=%d"
    for (bx, by), (ax, ay, spread), hand, verdict in [
        ((0, 300), (15, 300, 0), "right", "with"),
        ((0, 300), (-20, 300, 0), "right", "against"),
        ((0, 300), (0, 306, 0), "left", "across"),
        ((0, 300), (1, 300, 1), "right", "still"),
        ((0, 300), (0, 280, 0), "up", "with"),
        ((0, 300), (0, 320, 0), "up", "against"),
    ]:
        before = line % (bx, by, bx, bx, by, by)
        after = line % (ax, ay, ax - spread, ax + spread, ay - spread, ay + spread)
        out = subprocess.run([sys.executable, os.path.join(HERE, "position.py"), "compare", before, after, hand],
                             capture_output=True, text=True).stdout
        check("(%d, %d) to (%d, %d) +- %d by a hand %s is %s" % (bx, by, ax, ay, spread, hand, verdict),
              out.split()[0] == verdict)

if __name__ == "__main__":
    main()

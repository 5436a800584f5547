#!/usr/bin/env python3
"""Prints the presses and seconds it takes to select one snare and two kicks
in the generated drum library (e2e/search/kit_library.py, 522 files) by
search, against the arrows-and-Tab way:

  scripts/with-desktop.sh bench/search/select_cost.py BUILD

Presses are counted from the moves each way needs. Arrows and Tab: from the
board's centre, the shortest walk to each file (one arrow a cell; with the
file's place known in advance, which favours this way), a Tab after every
step, since a step says nothing, then Enter or Shift+Enter. Search: '/', the
query, Enter, '.' until the file, then Enter or Shift+Enter.

Seconds are the announcements' lengths: how long the real voxlet of BUILD
takes to speak each text a user must hear before the next press (measured
here, on this desktop's audio server), plus 0.25 s for each press. Typed
query characters are echoed while the user types on, so they add no wait.
"""
import concurrent.futures
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KIT = os.path.join(HERE, "..", "..", "e2e", "search", "kit_library.py")
PRESS_SECONDS = 0.25

# The three files, and the query a user who knows the kit would type.
TARGETS = [
    ("Acoustic Kit/Snares/Snare_Rim_10.wav", "acoustic rim 10"),
    ("808 Kit/Kicks/Kick 17.wav", "808 kick 17"),
    ("Vintage/Kicks/bd_15.wav", "vintage bd"),
]


def listing_order(paths):
    """The --recursive listing order (README, Options): each folder's files
    and subfolders sorted together by name without regard to case, the exact
    bytes breaking ties, a subfolder's files at its place."""
    def key(path):
        return [(part.lower(), part) for part in path.split("/")]
    return sorted(paths, key=key)


def spoken(path):
    return path.rsplit("/", 1)[1][:-4]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    voxlet = os.path.join(sys.argv[1], "bin", "voxlet")
    paths = listing_order(subprocess.run([sys.executable, KIT, "unused", "--paths"], check=True,
                                         capture_output=True, text=True).stdout.splitlines())
    n = len(paths)
    side = math.isqrt(n) + 1
    cell = {p: (k % side + 1, k // side + 1) for k, p in enumerate(paths)}
    # A layout puts the position (side - 1) / 2 cells from cell 1 each way: on
    # a cell when the side is odd, as it is for this library.
    if side % 2 == 0:
        sys.exit(f"a used side of {side} puts the start between cells")
    start = ((side + 1) // 2, (side + 1) // 2)

    def select_text(k, path):
        return spoken(path) + " selected" + (f", {k + 1}" if k else "")

    # Arrows and Tab.
    arrows = {"presses": 0, "texts": []}
    at = start
    for k, (path, _) in enumerate(TARGETS):
        col, row = cell[path]
        # Along the row, then along the column: every cell on the way holds a
        # file, so each arrow lands one cell on.
        walk = []
        c, r = at
        while c != col:
            c += 1 if col > c else -1
            walk.append((c, r))
        while r != row:
            r += 1 if row > r else -1
            walk.append((c, r))
        assert all((r - 1) * side + c - 1 < n for c, r in walk)
        for c, r in walk:
            name = spoken(paths[(r - 1) * side + c - 1])
            arrows["texts"].append(f"{name}, column {c} row {r}, 0 away")
        arrows["presses"] += 2 * len(walk) + 1
        arrows["texts"].append(select_text(k, path))
        at = (col, row)

    # Search.
    found = {"presses": 0, "texts": []}
    for k, (path, query) in enumerate(TARGETS):
        words = query.split()
        matches = [p for p in paths if all(w in p.lower() for w in words)]
        index = matches.index(path)
        found["presses"] += 1 + len(query) + 1 + index + 1
        count = f"{len(matches)} matches" if len(matches) > 1 else "1 match"
        found["texts"].append(count)
        for i in range(1, index + 1):
            found["texts"].append(f"{spoken(matches[i])}, {i + 1} of {len(matches)}")
        found["texts"].append(select_text(k, path))

    lengths = measure(voxlet, set(arrows["texts"]) | set(found["texts"]))
    print(f"library: {n} files on a {side} by {side} board; start at column {start[0]} "
          f"row {start[1]}")
    for name, way in (("arrows and Tab", arrows), ("search", found)):
        speech = sum(lengths[t] for t in way["texts"])
        total = speech + PRESS_SECONDS * way["presses"]
        print(f"{name}: {way['presses']} presses, {len(way['texts'])} announcements heard, "
              f"{total:.1f} s ({speech:.1f} s of speech + {PRESS_SECONDS} s a press)")


def measure(voxlet, texts):
    """Seconds the real voxlet takes to speak each text, four at a time."""
    def one(text):
        began = time.monotonic()
        subprocess.run([voxlet, "100,2," + text], check=True)
        return text, time.monotonic() - began
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return dict(pool.map(one, sorted(texts)))


if __name__ == "__main__":
    main()

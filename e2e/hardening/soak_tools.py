"""Fixtures, input and checks of the soak run.

  soak_tools.py make DIR COUNT        writes COUNT short WAV files named by
                                      a first character (a..z, 0..9) and a number
  soak_tools.py input SEED COUNT      prints an xdotool command chain of COUNT
                                      inputs, one argument a line: random pointer
                                      moves, keys (never Escape) and clicks
  soak_tools.py centre COUNT          prints the frequency of the file on the
                                      board's middle cell
  soak_tools.py spoken DIR COUNT      checks that every announcement has a known
                                      form and a right count; prints a summary
"""
import collections
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from wav_files import sine_wav  # noqa: E402

FIRSTS = "abcdefghijklmnopqrstuvwxyz0123456789"


def names(count):
    return ["%s%03d" % (FIRSTS[i % len(FIRSTS)], i) for i in range(count)]


def wav(rate, freq, seconds):
    return sine_wav(freq, seconds, rate, 12000)


SOUNDS = 24


def frequency(i):
    return 220 + 37 * (i % SOUNDS)


def make(folder, count):
    # A few distinct sounds, half at a rate that needs resampling.
    sounds = [wav(22050 if k % 2 else 48000, frequency(k), 0.25) for k in range(SOUNDS)]
    for i, name in enumerate(names(count)):
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(sounds[i % SOUNDS])


def centre(count):
    # The board fills a square of side s row by row in name order; with s odd
    # its centre is the middle cell.
    listing = sorted(names(count), key=str.lower)
    side = math.isqrt(count) + 1
    assert side % 2 == 1, "the centre falls between cells"
    middle = (side + 1) // 2
    entry = (middle - 1) * side + (middle - 1)
    print(frequency(names(count).index(listing[entry])))


# Inputs by weight. Moves stay small so the pointer never leaves the window
# between two re-centrings.
KEYS = list(FIRSTS) + ["space"]
CHOICES = [
    (60, lambda r: ["mousemove_relative", "--", str(r.randint(-40, 40)), str(r.randint(-40, 40))]),
    (6, lambda r: ["key", r.choice(KEYS)]),
    (1, lambda r: ["key", "shift+" + r.choice(FIRSTS[:26])]),
    (8, lambda r: ["key", r.choice(["Left", "Right", "Up", "Down"])]),
    (3, lambda r: ["key", r.choice(["shift+Up", "shift+Down"])]),
    (4, lambda r: ["key", r.choice(["Return", "shift+Return"])]),
    (4, lambda r: ["click", r.choice(["1", "3"])]),
    (2, lambda r: ["keydown", "shift", "click", "1", "keyup", "shift"]),
]


def chain(seed, count):
    r = random.Random(seed)
    weights = [w for w, _ in CHOICES]
    out = []
    for _ in range(count):
        (_, make_input), = r.choices(CHOICES, weights)
        out += make_input(r)
    print("\n".join(out))


def check_spoken(folder, count):
    with open(os.path.join(folder, "spoken"), "rb") as f:
        texts = [t.decode() for t in f.read().split(b"\0")[:-1]]
    all_names = set(names(count))
    starting = collections.Counter(n[0].upper() for n in all_names)
    kinds = collections.Counter()
    for text in texts:
        if not text.startswith("100,2,"):
            sys.exit("FAIL: announcement without its volume and rate: %r" % text)
        t = text[len("100,2,"):]
        if t in ("None selected", "Goodbye", "Showing all, %d files" % count):
            kinds[t.split(",")[0]] += 1
            continue
        m = re.fullmatch(r"Starting with ([A-Z0-9]), (\d+) files", t)
        if m:
            if int(m.group(2)) != starting[m.group(1)]:
                sys.exit("FAIL: wrong count: %r" % t)
            kinds["Starting with"] += 1
            continue
        m = re.fullmatch(r"(\S+) (selected|selected, (\d+)|removed, (\d+))", t)
        if m and m.group(1) in all_names:
            k = m.group(3) or m.group(4)
            if k is not None and not 0 <= int(k) <= count:
                sys.exit("FAIL: impossible count: %r" % t)
            kinds[m.group(2).split(",")[0]] += 1
            continue
        sys.exit("FAIL: unknown announcement: %r" % t)
    print("%d announcements: %s" % (len(texts), ", ".join(
        "%s %d" % kv for kv in sorted(kinds.items()))))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], int(sys.argv[3]))
    elif command == "input":
        chain(int(sys.argv[2]), int(sys.argv[3]))
    elif command == "centre":
        centre(int(sys.argv[2]))
    elif command == "spoken":
        check_spoken(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("unknown command " + command)

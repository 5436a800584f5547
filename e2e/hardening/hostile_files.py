"""Fixtures and checks of the hostile program folder.

  hostile_files.py make DIR         writes the files; prints the walk: one line
                                    per visited cell, its sine frequency or -
  hostile_files.py spoken DIR       checks DIR/spoken against the walk
  hostile_files.py clipboard DIR F  checks the uri-list in file F against the walk
"""
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import wav_files  # noqa: E402

RATE = 48000
LONG = b"x" * 251  # with ".wav", a name of 255 bytes, the most a folder takes

# The listed files in the order of the listing, each with its content: a sine
# frequency (a playable file) or the name of a broken content.
LISTED = [
    (b"!vanish", 300),  # deleted after start-up, before it is ever loaded
    (b"#fifo later", 350),  # turned into a FIFO after start-up
    (b"$(touch pwned)", 450),
    (b"-rf", 500),
    (b"a, b \"q\" 'x'", 400),
    (b"back\\slash 100%", 800),
    (b"bad\xff\xfe", 600),
    (b"cut data", 700),  # a sine cut in its data: what is left plays
    (b"empty", "empty"),
    (b"huge data", "huge data"),
    (b"huge fmt", "huge fmt"),
    (b"new\nline", 550),
    (b"text", "text"),
    (b"truncated", "truncated"),
    (LONG, 650),
]
# Cells as the walk visits them (entries of the listing): rows 1 and 3 left to
# right, rows 2 and 4 right to left, on the 4 x 4 board of 15 files.
WALK = [0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 14, 13, 12]
GONE = {0, 1}  # entries that cannot be loaded by the time the walk reaches them


def sine(freq, seconds):
    return wav_files.sine_wav(freq, seconds, RATE, 16384)


def wav_header(data_size, riff_size=None, fmt_size=16):
    return wav_files.wav_header(data_size, RATE, riff_size=riff_size, fmt_size=fmt_size)


def content(kind):
    if isinstance(kind, int):
        return sine(kind, 1.0)
    return {
        "empty": b"",
        "text": b"This is not a sound.\n",
        "truncated": sine(440, 1.0)[:30],
        # Sizes that claim gigabytes ahead of a few bytes: the samples there
        # load and play, the broken format chunk does not.
        "huge data": wav_header(0xFFFFFFF0, riff_size=0xFFFFFFFF) + b"\x01\x10" * 32,
        "huge fmt": wav_header(64, fmt_size=0xFFFFFF00) + b"\x01\x10" * 32,
    }[kind]


def make(folder):
    d = os.fsencode(folder)
    for name, kind in LISTED:
        data = content(kind)
        if name == b"cut data":
            data = sine(700, 2.0)[: 44 + RATE * 2]  # the header still says 2 s
        with open(os.path.join(d, name + b".wav"), "wb") as f:
            f.write(data)
    # Never listed: a folder, a broken link and a FIFO named like WAV files.
    os.mkdir(os.path.join(d, b"x.wav"))
    os.symlink(b"nowhere.wav", os.path.join(d, b"y.wav"))
    os.mkfifo(os.path.join(d, b"fifo.wav"))
    for k in WALK:
        kind = LISTED[k][1]
        print(kind if isinstance(kind, int) and k not in GONE else "-")


def walk_names():
    return [LISTED[k][0] for k in WALK]


def fail(message):
    sys.stderr.buffer.write(b"FAIL: " + message + b"\n")
    sys.exit(1)


def check_spoken(folder):
    with open(os.path.join(os.fsencode(folder), b"spoken"), "rb") as f:
        got = f.read().split(b"\0")[:-1]
    expected = [b"100,2,Showing all, %d files" % len(LISTED)]
    for count, name in enumerate(walk_names(), 1):
        expected.append(b"100,2," + name + b" selected, %d" % count)
    if got[: len(expected)] != expected:
        fail(b"announcements:\n" + b"\n".join(map(repr_bytes, got))
             + b"\nexpected:\n" + b"\n".join(map(repr_bytes, expected)))
    print("%d announcements byte for byte" % len(expected))


def check_clipboard(folder, listing):
    with open(listing, "rb") as f:
        lines = [line for line in f.read().split(b"\r\n") if line]
    got = []
    for line in lines:
        if not line.startswith(b"file://"):
            fail(b"not a file URI: " + line)
        got.append(urllib.parse.unquote_to_bytes(line[len(b"file://"):]))
    d = os.fsencode(folder)
    expected = [d + b"/" + name + b".wav" for name in walk_names()]
    if got != expected:
        fail(b"clipboard paths:\n" + b"\n".join(map(repr_bytes, got))
             + b"\nexpected:\n" + b"\n".join(map(repr_bytes, expected)))
    print("%d clipboard paths byte for byte" % len(got))


def repr_bytes(b):
    return repr(b).encode()


if __name__ == "__main__":
    command, folder = sys.argv[1], sys.argv[2]
    if command == "make":
        make(folder)
    elif command == "spoken":
        check_spoken(folder)
    elif command == "clipboard":
        check_clipboard(folder, sys.argv[3])
    else:
        sys.exit("unknown command " + command)

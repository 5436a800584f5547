#!/usr/bin/env python3
"""Prints how long the window thread of the real Tonefield stops handling
events when Space (and a letter filter) lays out a folder of 100,000 files.

The probe is the window manager's ping: a _NET_WM_PING client message sent to
the main window every 2 ms, which the window thread answers when it next
handles events. A ping sent as a layout starts waits for it to end, so the
longest wait of a ping is the longest stall.

Runs on the private desktop:
  scripts/with-desktop.sh bench/library/large_board.py BUILD
The folder of files (hard links of one tiny WAV) is made once under
BUILD/large_board and kept for later runs."""
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from kept_folder import hard_links, kept_folder  # noqa: E402

FILES = 100_000
ROUNDS = 5
PING_PERIOD = 0.002
LATE = 0.010  # a wait this long means the window thread was busy
GOAL_MS = 150

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY = 1 << 17
SUBSTRUCTURE_NOTIFY = 1 << 19


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


class Display:
    """Xlib through ctypes: pings, their answers and XTest key presses."""

    def __init__(self):
        x11 = self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.d = x11.XOpenDisplay(None)
        if not self.d:
            sys.exit("large_board: no X display")
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.root = x11.XDefaultRootWindow(self.d)
        self.protocols = x11.XInternAtom(self.d, b"WM_PROTOCOLS", 0)
        self.ping_atom = x11.XInternAtom(self.d, b"_NET_WM_PING", 0)
        x11.XSelectInput(self.d, self.root, STRUCTURE_NOTIFY | SUBSTRUCTURE_NOTIFY)

    def ping(self, window, number):
        ev = XEvent()
        ev.client.type = CLIENT_MESSAGE
        ev.client.window = window
        ev.client.message_type = self.protocols
        ev.client.format = 32
        ev.client.l[0] = self.ping_atom
        ev.client.l[1] = number  # the timestamp field names the ping
        ev.client.l[2] = window
        self.x11.XSendEvent(self.d, window, 0, 0, ctypes.byref(ev))
        self.x11.XFlush(self.d)

    def answers(self):
        """The ping numbers answered since the last call."""
        got = []
        ev = XEvent()
        while self.x11.XPending(self.d):
            self.x11.XNextEvent(self.d, ctypes.byref(ev))
            if ev.type == CLIENT_MESSAGE and ev.client.l[0] == self.ping_atom:
                got.append(ev.client.l[1])
        return got

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        self.xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x11.XFlush(self.d)


def large_folder(build):
    """BUILD/large_board: FILES hard links of a few copies of one 0.2 s WAV, names spread over
    the letters so that a filter keeps about one in 26."""
    names = ["a00000 tone.wav"] + [f"{chr(97 + i % 26)}{i:05d} tone.wav" for i in range(1, FILES)]

    def write_tone(path):
        subprocess.run(["sox", "-q", "-n", "-r", "48000", "-c", "1", "-b", "16", path,
                        "synth", "0.2", "sine", "440", "vol", "0.5"], check=True)

    return kept_folder(os.path.join(build, "large_board"),
                       lambda folder: hard_links(folder, names, write_tone))


class Tonefield:
    """The real program, started from a program folder of its own that lists
    the large folder, with a voxlet stand-in that records each announcement."""

    def __init__(self, bin_dir, sounds, root):
        self.folder = os.path.join(root, "program")
        os.makedirs(self.folder)
        shutil.copy(os.path.join(bin_dir, "tonefield"), self.folder)
        voxlet = os.path.join(self.folder, "voxlet")
        with open(voxlet, "w") as f:
            f.write('#!/bin/sh\necho "$*" >>"$(dirname "$0")/spoken"\n')
        os.chmod(voxlet, 0o755)
        self.proc = subprocess.Popen([os.path.join(self.folder, "tonefield"), sounds],
                                     cwd=self.folder, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def window(self, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid),
                                    "--onlyvisible", "--name", "^Tonefield \\("],
                                   capture_output=True, text=True)
            if found.stdout.strip():
                return int(found.stdout.split()[0])
            time.sleep(0.1)
        sys.exit("large_board: no Tonefield window")

    def spoken(self):
        try:
            with open(os.path.join(self.folder, "spoken")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def longest_wait(display, window, keysym, program, said):
    """Presses the key while pinging; once the layout has announced itself and
    the window answers promptly again, returns the longest ping wait and the
    span of late answers, in ms."""
    sent = {}
    waits = []
    number = 0
    pressed = None
    quiet_since = None
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        number += 1
        sent[number] = time.monotonic()
        display.ping(window, number)
        now = time.monotonic()
        for n in display.answers():
            if n in sent:
                waits.append((sent[n], now - sent.pop(n)))
        if pressed is None and number == 50:
            pressed = time.monotonic()
            display.key(keysym)
        if pressed is not None and len(program.spoken()) > said and not sent.keys() - {number}:
            quiet_since = quiet_since or now
            if now - quiet_since > 0.3:
                break
        time.sleep(PING_PERIOD)
    after = [(t, w) for t, w in waits if t >= pressed - 0.05]
    if not after:
        return None
    # The span from the first ping that had to wait to the last late answer:
    # the whole layout, also where it let events run once in its middle.
    late = [(t, w) for t, w in after if w > LATE]
    span = max(t + w for t, w in late) - min(t for t, w in late) if late else 0
    return max(w for t, w in after) * 1000, span * 1000


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    bin_dir = os.path.join(build, "bin")
    sounds = large_folder(build)
    root = tempfile.mkdtemp(dir=os.environ.get("TONEFIELD_DESKTOP"), prefix="large.")
    display = Display()
    program = Tonefield(bin_dir, sounds, root)
    try:
        window = program.window()
        subprocess.run(["xdotool", "windowactivate", "--sync", str(window)],
                       stderr=subprocess.DEVNULL)
        while not program.spoken():
            time.sleep(0.1)
        time.sleep(1)
        space, letter_q = 0x20, 0x71
        stalls = {"space": [], "filter": [], "space_after_filter": []}
        spans = {name: [] for name in stalls}
        for _ in range(ROUNDS):
            for name, key in (("space", space), ("filter", letter_q),
                              ("space_after_filter", space)):
                said = len(program.spoken())
                measured = longest_wait(display, window, key, program, said)
                if measured is not None:
                    stalls[name].append(measured[0])
                    spans[name].append(measured[1])
                time.sleep(0.3)
        announced = program.spoken()[-1] if program.spoken() else "nothing"
    finally:
        program.stop()
        shutil.rmtree(root, ignore_errors=True)
    print(f"# {FILES} files, {ROUNDS} rounds; last announcement: {announced}")
    for name, label in (("space", "space"), ("filter", "letter_filter"),
                        ("space_after_filter", "space_after_filter")):
        for figures, kind, goal in ((stalls, "stall", f"goal under {GOAL_MS} ms"),
                                    (spans, "busy_span", "the stall plus the rest of the layout")):
            values = figures[name]
            if not values:
                print(f"{label}_{kind}: none measured ({goal})")
                continue
            print(f"{label}_{kind}: {statistics.median(values):.1f} ms ({goal};"
                  f" worst {max(values):.1f} ms of {len(values)})")

main()

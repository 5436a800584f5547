"""Sends a burst of pointer moves right after the listening tick's warp.

  pointer_burst.py STEP COUNT GAP_MS [NUDGE]

Moves the pointer NUDGE pixels (default 1) down from where it rests, watches
it until the tick warps it back to the window centre, waits a few ms for the
warp's own event to be handled, then moves it COUNT times by STEP pixels
sideways, GAP_MS apart, by relative moves as a hand makes them. Prints one
line:
  "burst=whole|straddled centre=X,Y span_ms=MS end=X,Y"
"whole" when the pointer was where the moves put it at every look during the
burst and still stands at centre + COUNT * STEP after it: a warp after the
first move would have sent it back and made the later moves fall short, so no
tick came between the first move and the last. "straddled" otherwise. Ends with status 1 when no warp is seen within a second.
Uses libX11 and libXtst through ctypes: the polling must be tight, and one
process per poll would be too slow to catch the tick.
"""
import ctypes
import ctypes.util
import sys
import time

WARP_WAIT_S = 1.0
# Looks at the pointer this often: often enough to see the warp at once, not
# so often that the X server is kept busy.
POLL_S = 0.0002
# Lets the program handle the warp's own event before the first move.
AFTER_WARP_S = 0.003


def load(name):
    path = ctypes.util.find_library(name)
    if not path:
        sys.exit("pointer_burst: lib%s is missing" % name)
    return ctypes.CDLL(path)


x11 = load("X11")
xtst = load("Xtst")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


class Pointer:
    def __init__(self):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("pointer_burst: cannot open the display")
        self.root = x11.XDefaultRootWindow(self.display)

    def where(self):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        x11.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child),
                          ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy),
                          ctypes.byref(mask))
        return rx.value, ry.value

    def move_to(self, x, y):
        xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        x11.XFlush(self.display)

    def move_by(self, dx, dy):
        xtst.XTestFakeRelativeMotionEvent(self.display, dx, dy, 0)
        x11.XFlush(self.display)

    def stays_at(self, spot, seconds):
        """Watches the pointer for seconds; False once it is seen elsewhere."""
        until = time.monotonic() + seconds
        while True:
            if self.where() != spot:
                return False
            if time.monotonic() >= until:
                return True
            time.sleep(POLL_S)


def main():
    step, count, gap_ms = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    nudge = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    pointer = Pointer()
    x, y = pointer.where()
    pointer.move_to(x, y + nudge)
    deadline = time.monotonic() + WARP_WAIT_S
    while True:
        centre = pointer.where()
        if centre != (x, y + nudge):
            break
        if time.monotonic() > deadline:
            print("pointer_burst: no warp within %.1f s" % WARP_WAIT_S, file=sys.stderr)
            return 1
        time.sleep(POLL_S)
    warped = time.monotonic()
    time.sleep(AFTER_WARP_S)
    whole = True
    for k in range(1, count + 1):
        pointer.move_by(step, 0)
        spot = (centre[0] + k * step, centre[1])
        whole = pointer.stays_at(spot, gap_ms / 1000.0 if k < count else 0) and whole
    end = pointer.where()
    whole = whole and end == (centre[0] + count * step, centre[1])
    span_ms = (time.monotonic() - warped) * 1000.0
    print("burst=%s centre=%d,%d span_ms=%.1f end=%d,%d"
          % ("whole" if whole else "straddled", centre[0], centre[1], span_ms, end[0], end[1]))
    x11.XCloseDisplay(pointer.display)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Prints Tonefield's performance figures, each next to its goal or to a
reference measured in the same run: start-up with 624 files against sox's
play, the window thread's worst stall while walking a board of minute-long
files, idle CPU and resident memory with four voices, and the latency from a
pointer move to the sound it makes audible.

Runs on the private desktop, which records the null sink "cap":
  scripts/with-desktop.sh bench/perf/perf_figures.py BUILD/bin BUILD/bench/perf/board_walk
or: cmake --build build --target bench_perf"""
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from capture import RATE, Recorder, level_db, sink_input_latencies  # noqa: E402
import program_folder as folders  # noqa: E402
from wav_files import sox_sine  # noqa: E402

ROUNDS = 5
LATENCY_ROUNDS = 12
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Pointer:
    """The X pointer through Xlib and XTest: the same motion a mouse makes."""

    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("perf_figures: no X display")
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                                           ctypes.c_int, ctypes.c_ulong]

    def where(self):
        window, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self.x11.XQueryPointer(self.display, self.root, ctypes.byref(window), ctypes.byref(child),
                               ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                               ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

    def move_to(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def move_by(self, dx, dy):
        self.xtst.XTestFakeRelativeMotionEvent(self.display, dx, dy, 0)
        self.x11.XSync(self.display, 0)

    def glide_by(self, dx, dy):
        """Moves by (dx, dy) so that it counts: while idle the first motion
        after a re-centre only anchors, so a one-pixel nudge goes first."""
        self.move_by(1 if dx > 0 else -1, 0)
        self.move_by(dx - (1 if dx > 0 else -1), dy)


def sine_wav(path, seconds, rate=48000, channels=1, frequency=440):
    sox_sine(path, frequency, seconds, rate, channels=channels, quiet=True)


def program_folder(root, name, bin_dir):
    """A folder holding tonefield and a voxlet stand-in that appends the
    wall-clock time of each announcement to the file "spoken"."""
    return folders.make(os.path.join(root, name), bin_dir, "timed")


class Tonefield:
    """One running Tonefield of a program folder."""

    def __init__(self, folder):
        self.folder = folder
        self.started_wall = time.time()
        self.started = time.monotonic()
        self.proc = subprocess.Popen([os.path.join(folder, "tonefield")], cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_window(self, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.proc.pid)], capture_output=True, text=True)
            if found.stdout.strip():
                return found.stdout.split()[0]
            time.sleep(0.05)
        sys.exit("perf_figures: no Tonefield window")

    def announcements(self):
        try:
            with open(os.path.join(self.folder, "spoken")) as f:
                return [line.split(" ", 1) for line in f.read().splitlines()]
        except FileNotFoundError:
            return []

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime

    def resident_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1)) / 1024

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def median_text(values, unit="ms"):
    if not values:
        return "none measured"
    return (f"median {statistics.median(values):7.1f} {unit}  "
            f"({min(values):.1f} .. {max(values):.1f}, {len(values)} runs)")


def startup(root, bin_dir, recorder, pointer):
    print("1. Start-up, 624 files of 0.5 s (exec to first announcement / first tick):")
    folder = program_folder(root, "startup", bin_dir)
    first = os.path.join(folder, "f000.wav")
    sine_wav(first, 0.5)
    for i in range(1, 624):
        shutil.copy(first, os.path.join(folder, f"f{i:03d}.wav"))
    announced, warped, heard, played = [], [], [], []
    for _ in range(ROUNDS):
        recorder.wait_quiet()
        pointer.move_to(3, 3)
        try:
            os.remove(os.path.join(folder, "spoken"))
        except FileNotFoundError:
            pass
        program = Tonefield(folder)
        deadline = program.started + 10
        while time.monotonic() < deadline and pointer.where() == (3, 3):
            time.sleep(0.0005)
        if pointer.where() != (3, 3):
            warped.append((time.monotonic() - program.started) * 1000)
        audible = recorder.wait_loud_after(program.started)
        if audible is not None:
            heard.append(audible * 1000)
        said = program.announcements()
        if said:
            announced.append((float(said[0][0]) - program.started_wall) * 1000)
        program.stop()

        recorder.wait_quiet()
        start = time.monotonic()
        subprocess.run(["play", "-q", first], stderr=subprocess.DEVNULL)
        audible = recorder.wait_loud_after(start)
        if audible is not None:
            played.append(audible * 1000)
    print(f"  {'first announcement (stand-in voxlet ran)':44s} {median_text(announced)}")
    print(f"  {'first tick (first pointer warp seen)':44s} {median_text(warped)}")
    print(f"  {'first audible sample of the nearest file':44s} {median_text(heard)}")
    print(f"  {'reference: sox play of one file, audible':44s} {median_text(played)}")
    if heard and played:
        ratio = statistics.median(heard) / statistics.median(played)
        print(f"  Tonefield is heard after {ratio:.2f}x the time play needs for one file")


def board_walk(root, walker):
    print("2. Window thread while walking a board of 12 minute-long stereo files"
          " (30 arrow steps, 4 ticks apart):")
    results = {}
    for rate in (44100, 48000):
        folder = os.path.join(root, f"walk{rate}")
        os.makedirs(folder)
        makers = [subprocess.Popen(
            ["sox", "-q", "-n", "-r", str(rate), "-c", "2", "-b", "16",
             os.path.join(folder, f"long{i:02d}.wav"), "synth", "60",
             "sine", str(200 + 50 * i), "sine", str(300 + 40 * i), "vol", "0.5"])
            for i in range(12)]
        for maker in makers:
            maker.wait()
        out = subprocess.run([walker, folder, "30"], capture_output=True, text=True, check=True)
        figures = {}
        for line in out.stdout.splitlines():
            kind, value = line.split()
            figures.setdefault(kind, []).append(float(value))
        results[rate] = figures
        shutil.rmtree(folder)
    for rate, figures in results.items():
        loads, reads = figures.get("load", []), figures.get("read", [])
        ticks, busy = figures.get("tick", []), figures.get("busy", [])
        name = "44.1 kHz (resampled)" if rate == 44100 else "48 kHz (device rate)"
        print(f"  {name}: {len(loads)} loads")
        print(f"    load per file          {median_text(loads)}")
        print(f"    reference: read bytes  {median_text(reads)}")
        print(f"    worst tick interval    {max(ticks):7.1f} ms (period 50 ms;"
              f" longest tick {max(busy):.1f} ms, median interval"
              f" {statistics.median(ticks):.1f} ms)")


def idle_and_memory(root, bin_dir, recorder, pointer):
    print("3. Idle with four voices playing; memory with four 10 MB files loaded:")
    empty = program_folder(root, "empty", bin_dir)
    program = Tonefield(empty)
    program.wait_window()
    time.sleep(2)
    base = program.resident_mb()
    program.stop()

    folder = program_folder(root, "four", bin_dir)
    seconds = 10_000_000 / (RATE * 4)  # 10 MB of 16-bit stereo at the device rate
    for i in range(5):
        sine_wav(os.path.join(folder, f"ten{i}.wav"), f"{seconds:.4f}", channels=2,
                 frequency=300 + 100 * i)
    decoded_mb = 4 * 10_000_000 / 2**20
    program = Tonefield(folder)
    window = program.wait_window()
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    time.sleep(1)
    # Five files: the start lies on (2,2); halfway to (1,1) all of (1,1),
    # (2,1), (1,2) and (2,2) are 388 units away and play at -38.8 dB.
    pointer.glide_by(-275, -275)
    time.sleep(1.5)
    # (1,1), (2,1), (1,2) and (2,2) hold ten0, ten1, ten3 and ten4.
    samples = recorder.last_samples(1)
    heard = [f for f in (300, 400, 600, 700) if level_db(samples, f) > -70]
    levels = ", ".join(f"{f} Hz {level_db(samples, f):.1f} dB" for f in (300, 400, 600, 700))
    before, start = program.cpu_seconds(), time.monotonic()
    time.sleep(10)
    cpu = (program.cpu_seconds() - before) / (time.monotonic() - start) * 100
    resident = program.resident_mb()
    program.stop()
    goal = 2 * decoded_mb + base
    print(f"  CPU, four voices playing, over 10 s   {cpu:5.2f} % of one core"
          f"  (goal under 2 %: {'met' if cpu < 2 else 'MISSED'})")
    print(f"  voices heard in the capture           {len(heard)} of 4 ({levels})")
    print(f"  resident memory, empty folder (base)  {base:6.1f} MiB")
    print(f"  resident memory, four 10 MB files     {resident:6.1f} MiB  (decoded"
          f" {decoded_mb:.1f} MiB; goal under {goal:.1f} MiB: {'met' if resident < goal else 'MISSED'})")


def pactl_stream(pid):
    """The sound server's view of the program's stream: latencies and format."""
    stream = sink_input_latencies(pid)
    if stream is None:
        return None
    buffer, sink, sample_format = stream
    parts = []
    if buffer is not None:
        parts.append(f"buffer latency {buffer:.1f} ms")
    if sink is not None:
        parts.append(f"sink latency {sink:.1f} ms")
    if sample_format:
        parts.append(sample_format)
    return ", ".join(parts)


def move_latency(root, bin_dir, recorder, pointer):
    print("4. Pointer move onto a file to its first audible sample:")
    folder = program_folder(root, "latency", bin_dir)
    # Four files: the start (550, 550) is 550 units from each, so all is quiet;
    # 550 units left lies d at (0, 550).
    for i, name in enumerate("abcd"):
        sine_wav(os.path.join(folder, f"{name}.wav"), 3, frequency=440 + 110 * i)
    program = Tonefield(folder)
    window = program.wait_window()
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    time.sleep(1)
    latencies = []
    stream = None
    for _ in range(LATENCY_ROUNDS):
        recorder.wait_quiet(0.3)
        time.sleep(0.05 * (len(latencies) % 5) / 5)  # spreads the moves over the tick
        pointer.glide_by(-550, 0)
        moved = time.monotonic()
        audible = recorder.wait_loud_after(moved, 2)
        if audible is not None:
            latencies.append(audible * 1000)
        stream = stream or pactl_stream(program.proc.pid)
        time.sleep(0.3)
        pointer.glide_by(550, 0)
        time.sleep(0.3)
    program.stop()
    print(f"  move to first audible sample           {median_text(latencies)}")
    print(f"  budget: tick period 50 ms (0..50 ms wait, 25 ms on average)"
          f" + SDL buffer 512 frames ({512 / RATE * 1000:.1f} ms) + the server's latency")
    print(f"  stream as the sound server reports it  {stream or 'not found'}")


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    walker = sys.argv[2] if len(sys.argv) > 2 else "build/bench/perf/board_walk"
    root = tempfile.mkdtemp(dir=os.environ.get("TONEFIELD_DESKTOP"), prefix="perf.")
    recorder = Recorder()
    pointer = Pointer()
    time.sleep(0.5)
    try:
        startup(root, bin_dir, recorder, pointer)
        board_walk(root, walker)
        idle_and_memory(root, bin_dir, recorder, pointer)
        move_latency(root, bin_dir, recorder, pointer)
    finally:
        recorder.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

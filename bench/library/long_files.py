#!/usr/bin/env python3
"""Prints Tonefield's figures on long files, one a line as
"name: value unit (goal ...)": the worst tick interval and the longest
window-thread stall of a load while walking a board of ten-minute 96 kHz
24-bit stereo files, and resident memory with four of them playing beside
the memory with short files.

  bench/library/long_files.py BUILD [FILES]

BUILD is the build folder (BUILD/bin/tonefield, BUILD/bench/perf/board_walk);
FILES (4 to 9, default 5) long files are generated once with sox under
BUILD/bench-data/long-files and kept for later runs. Runs itself on the
private desktop of scripts/with-desktop.sh when not already on one."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "bench", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "bench", "perf"))

SECONDS = 600
RATE, CHANNELS, BITS = 96000, 2, 24
STEPS = 30
# The frequencies perf_figures gives its five files: the glide below hears ten0, ten1, ten3, ten4.
FREQUENCIES = [300 + 100 * i for i in range(9)]
HEARD = (300, 400, 600, 700)
SETTLE = 6  # seconds of playing before memory is read: every ring has filled
MIB_PER_MB = 1e6 / 2**20


def figure(name, value, unit, goal=None):
    print(f"{name}: {value} {unit}" + (f" ({goal})" if goal else ""), flush=True)


def long_files(build, count):
    """The folder of generated long files, made once."""
    folder = os.path.join(build, "bench-data", "long-files")
    os.makedirs(folder, exist_ok=True)
    size = 44 + SECONDS * RATE * CHANNELS * BITS // 8
    wanted = [os.path.join(folder, f"ten{i}.wav") for i in range(count)]
    missing = [(i, p) for i, p in enumerate(wanted)
               if not os.path.exists(p) or abs(os.path.getsize(p) - size) > 4096]
    running = []
    for i, path in missing:
        running.append(subprocess.Popen(
            ["sox", "-q", "-n", "-r", str(RATE), "-c", str(CHANNELS), "-b", str(BITS),
             "-t", "wav", path + ".part", "synth", str(SECONDS), "sine", str(FREQUENCIES[i]),
             "vol", "0.5"]))
        if len(running) == 2 and running.pop(0).wait() != 0:
            sys.exit("long_files: sox could not write the long files")
    if any(proc.wait() != 0 for proc in running):
        sys.exit("long_files: sox could not write the long files")
    for _, path in missing:
        os.replace(path + ".part", path)
    return wanted


def walk(build, files, root):
    folder = os.path.join(root, "walk")
    os.makedirs(folder)
    for path in files:
        link(path, os.path.join(folder, os.path.basename(path)))
    walker = os.path.join(build, "bench", "perf", "board_walk")
    out = subprocess.run([walker, folder, str(STEPS)], capture_output=True, text=True, check=True)
    loads, ticks = [], []
    for line in out.stdout.splitlines():
        kind, value = line.split()
        if kind == "load":
            loads.append(float(value))
        elif kind == "tick":
            ticks.append(float(value))
    figure("long files: worst tick interval while walking", f"{max(ticks):.1f}", "ms",
           "goal <= 55 ms; period 50 ms")
    figure("long files: longest window-thread stall per load", f"{max(loads):.2f}", "ms",
           f"goal <= 5 ms; {len(loads)} loads")


def link(source, target):
    try:
        os.link(source, target)
    except OSError:
        os.symlink(source, target)


def resident_playing(root, name, bin_dir, files, recorder, pointer):
    """Resident memory of Tonefield on five files, four of them playing."""
    from perf_figures import Tonefield, program_folder
    folder = program_folder(root, name, bin_dir)
    for path in files:
        link(path, os.path.join(folder, os.path.basename(path)))
    program = Tonefield(folder)
    window = program.wait_window()
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    time.sleep(1)
    # As perf_figures: from (2,2) halfway to (1,1), four cells play at -38.8 dB.
    pointer.glide_by(-275, -275)
    time.sleep(SETTLE)
    from capture import level_db
    samples = recorder.last_samples(1)
    heard = sum(1 for f in HEARD if level_db(samples, f) > -70)
    resident = program.resident_mb()
    program.stop()
    return resident, heard


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not 4 <= count <= 9:
        sys.exit("long_files: FILES is 4 to 9")
    if "TONEFIELD_DESKTOP" not in os.environ:
        os.execv(os.path.join(SOURCE, "scripts", "with-desktop.sh"),
                 [os.path.join(SOURCE, "scripts", "with-desktop.sh"), os.path.abspath(__file__),
                  build, str(count)])
    from capture import Recorder
    from perf_figures import Pointer, sine_wav

    files = long_files(build, count)
    root = tempfile.mkdtemp(dir=os.environ.get("TONEFIELD_DESKTOP"), prefix="long.")
    recorder = Recorder()
    pointer = Pointer()
    time.sleep(0.5)
    try:
        walk(build, files, root)
        bin_dir = os.path.join(build, "bin")
        shorts = []
        for i in range(5):
            path = os.path.join(root, f"ten{i}.wav")
            sine_wav(path, 1, rate=RATE, channels=CHANNELS, frequency=FREQUENCIES[i])
            shorts.append(path)
        base, _ = resident_playing(root, "short", bin_dir, shorts, recorder, pointer)
        pointer.move_to(640, 512)
        resident, heard = resident_playing(root, "long", bin_dir, files[:5], recorder, pointer)
        figure("long files: resident memory, five short files (base)", f"{base:.1f}", "MiB")
        goal = base + 64 * MIB_PER_MB
        figure("long files: resident memory, four long files playing", f"{resident:.1f}", "MiB",
               f"goal <= base + 64 MB = {goal:.1f} MiB; {heard} of 4 voices heard")
    finally:
        recorder.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

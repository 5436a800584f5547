#!/usr/bin/env python3
"""Prints how long Tonefield takes from its start to its first announcement
with 100,000 files in one folder, next to `find FOLDER -name '*.wav' | sort`
on the same folder. The folder (hard links of one tiny WAV) is made once
under BUILD/bench-library and kept for the next run.

Runs on the private desktop:
  scripts/with-desktop.sh bench/library/startup.py BUILD"""
import os
import shutil
import statistics
import subprocess
import sys
import time
import wave

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "bench", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "e2e", "lib"))
from kept_folder import hard_links, kept_folder  # noqa: E402
import program_folder  # noqa: E402

FILES = 100_000
ROUNDS = 5
GOAL_RATIO = 1.5


def write_tiny_wav(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(48000)
        w.writeframes(b"\0\0" * 4800)


def make_folder(root):
    names = [f"sample{i:06d}.wav" for i in range(FILES)]
    return kept_folder(os.path.join(root, "wav100k"),
                       lambda folder: hard_links(folder, names, write_tiny_wav))


def make_program(build, root):
    program = os.path.join(root, "program")
    shutil.rmtree(program, ignore_errors=True)
    return program_folder.make(program, os.path.join(build, "bin"), "recording")


def first_announcement_ms(program, folder):
    """Start to the recording voxlet's first write, from the file's own time."""
    spoken = os.path.join(program, "spoken")
    if os.path.exists(spoken):
        os.remove(spoken)
    start = time.time_ns()
    proc = subprocess.Popen([os.path.join(program, "tonefield"), folder], cwd=program,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.exists(spoken) or os.path.getsize(spoken) == 0:
        if time.monotonic() > deadline or proc.poll() is not None:
            proc.kill()
            sys.exit("startup: tonefield never announced")
        time.sleep(0.002)
    elapsed = (os.stat(spoken).st_mtime_ns - start) / 1e6
    proc.terminate()
    proc.wait()
    return elapsed


def find_sort_ms(folder):
    start = time.monotonic_ns()
    subprocess.run(f"find '{folder}' -name '*.wav' | sort >/dev/null", shell=True, check=True)
    return (time.monotonic_ns() - start) / 1e6


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    root = os.path.join(build, "bench-library")
    os.makedirs(root, exist_ok=True)
    folder = make_folder(root)
    program = make_program(build, root)
    # One warm-up each: both then read a folder that is in the cache.
    first_announcement_ms(program, folder)
    find_sort_ms(folder)
    tonefield = statistics.median(first_announcement_ms(program, folder) for _ in range(ROUNDS))
    reference = statistics.median(find_sort_ms(folder) for _ in range(ROUNDS))
    ratio = tonefield / reference
    print(f"startup to first announcement, {FILES} files: {tonefield:.0f} ms "
          f"(goal <= {GOAL_RATIO} x find | sort)")
    print(f"find | sort, {FILES} files: {reference:.0f} ms (reference)")
    print(f"startup against find | sort: {ratio:.2f} x (goal <= {GOAL_RATIO} x)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints how many files a second Tonefield describes when it arranges 1,000
sounds of a few seconds each by sound, next to `sox FILE -n stats` over the
same files with as many parallel jobs as the analysis has threads, and how
long a second start takes to arrange them with the cache the first one left.

Tonefield is the real program with the recording voxlet, timed from its start
to its "Arranged by sound" announcement; the first start has no cache.
Each figure is the median of a few rounds. The
sounds are made once under BUILD/bench-arrangement and kept for the next run.

Runs on the private desktop:
  scripts/with-desktop.sh bench/arrangement/throughput.py BUILD"""
import os
import shutil
import statistics
import subprocess
import sys
import time

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "bench", "lib"))
sys.path.insert(0, os.path.join(SOURCE, "e2e", "lib"))
from kept_folder import kept_folder  # noqa: E402
import program_folder  # noqa: E402

FILES = 1000
KINDS = ["sine", "square", "triangle", "sawtooth", "pinknoise", "brownnoise", "pluck"]
WARM_GOAL_S = 1.0
# The machine is shared: each figure is the median of rounds that alternate
# the two programs.
ROUNDS = 3


def make_sounds(root):
    return kept_folder(os.path.join(root, "sounds"), write_sounds)


def write_sounds(folder):
    # Lengths of 2 to 5 s, every kind at many pitches, mono and stereo, 44.1
    # and 48 kHz: the analysis resamples and mixes down as it would in use.
    commands = []
    for i in range(FILES):
        kind = KINDS[i % len(KINDS)]
        seconds = 2 + (i * 7919 % 31) / 10
        hz = 80 * 2 ** ((i * 104729 % 60) / 12)
        rate, channels = (44100, 1) if i % 3 else (48000, 2)
        path = os.path.join(folder, f"sound{i:04d}.wav")
        commands.append(f"sox -n -r {rate} -c {channels} -b 16 {path} synth {seconds} {kind} {hz:.1f}"
                        f" fade 0.01 {seconds} 0.2 vol {0.2 + (i % 5) / 10}")
    subprocess.run(["xargs", "-P", "2", "-I", "{}", "sh", "-c", "{}"],
                   input="\n".join(commands).encode(), check=True)


def make_program(build, root):
    program = os.path.join(root, "program")
    shutil.rmtree(program, ignore_errors=True)
    return program_folder.make(program, os.path.join(build, "bin"), "recording")


def seconds_to_arranged(program, folder, cache):
    """Seconds from the start, and from the first announcement (the listing is
    ready and the analysis begins), to the recording voxlet's "Arranged by
    sound", from the spoken file's own times."""
    spoken = os.path.join(program, "spoken")
    if os.path.exists(spoken):
        os.remove(spoken)
    env = dict(os.environ, XDG_CACHE_HOME=cache)
    start = time.time_ns()
    proc = subprocess.Popen([os.path.join(program, "tonefield"), "--arrange=sound", folder],
                            cwd=program, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 600
    listed = None
    while True:
        if os.path.exists(spoken):
            with open(spoken, "rb") as f:
                said = f.read().split(b"\0")
            # Nothing else is said in between: progress comes after 10 s.
            if listed is None and said[0].startswith(b"100,2,Showing all"):
                listed = os.stat(spoken).st_mtime_ns
            if b"100,2,Arranged by sound" in said:
                break
        if time.monotonic() > deadline or proc.poll() is not None:
            proc.kill()
            sys.exit("throughput: tonefield never arranged the board")
        time.sleep(0.002)
    arranged = os.stat(spoken).st_mtime_ns
    proc.terminate()
    proc.wait()
    if listed is None:
        sys.exit("throughput: the first announcement came too late to be seen alone")
    return (arranged - start) / 1e9, (arranged - listed) / 1e9


def sox_seconds(folder, jobs):
    start = time.monotonic_ns()
    subprocess.run(f"find '{folder}' -name '*.wav' -print0 | "
                   f"xargs -0 -n 1 -P {jobs} sh -c 'sox \"$0\" -n stats 2>/dev/null'",
                   shell=True, check=True)
    return (time.monotonic_ns() - start) / 1e9


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    root = os.path.join(build, "bench-arrangement")
    os.makedirs(root, exist_ok=True)
    folder = make_sounds(root)
    program = make_program(build, root)
    cache = os.path.join(root, "cache")
    # The analysis uses all cores but one; sox gets as many jobs.
    jobs = max(1, (os.cpu_count() or 2) - 1)
    # Both read files that are in the page cache.
    subprocess.run(f"cat '{folder}'/*.wav >/dev/null", shell=True, check=True)

    starts, analyses, references, warms = [], [], [], []
    for _ in range(ROUNDS):
        shutil.rmtree(cache, ignore_errors=True)
        from_start, from_listing = seconds_to_arranged(program, folder, cache)
        starts.append(from_start)
        analyses.append(from_listing)
        references.append(sox_seconds(folder, jobs))
        warms.append(seconds_to_arranged(program, folder, cache)[0])
    start, analysis, reference, warm = (
        statistics.median(v) for v in (starts, analyses, references, warms))
    print(f"parallel jobs: {jobs} (all cores but one)")
    print(f"tonefield analysis, listing to arranged, {FILES} files: {analysis:.2f} s")
    print(f"tonefield analysis: {FILES / analysis:.1f} files/s (goal >= sox stats)")
    print(f"sox stats: {FILES / reference:.1f} files/s (reference)")
    print(f"tonefield analysis against sox stats: {reference / analysis:.2f} x (goal >= 1 x)")
    print(f"tonefield first start to arranged: {start:.2f} s, "
          f"{reference / start:.2f} x sox stats (start-up included)")
    print(f"tonefield second start to arranged, warm cache: {warm:.2f} s (goal < {WARM_GOAL_S:.0f} s)")


if __name__ == "__main__":
    main()

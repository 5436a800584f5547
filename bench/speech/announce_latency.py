#!/usr/bin/env python3
"""Prints the announcement latency, from the start of a speaking program to its
first audible sample, median of 10, for voxlet through each engine next to
espeak-ng and spd-say measured in the same run.

Runs on the private desktop, which records the null sink "cap":
  scripts/with-desktop.sh bench/speech/announce_latency.py BUILD/bin/voxlet
or: cmake --build build --target bench_speech"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from capture import Recorder  # noqa: E402

TEXT = "Showing all, 12 files"
ROUNDS = 10


def measure(recorder, command):
    while not recorder.quiet_for(0.3):
        time.sleep(0.05)
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + 10
    latency = None
    while latency is None and time.monotonic() < deadline:
        time.sleep(0.05)
        latency = recorder.first_loud_after(start)
    proc.wait(timeout=15)
    time.sleep(0.1)
    while not recorder.quiet_for(0.3):
        time.sleep(0.05)
    return latency


def run_rounds(recorder, commands):
    figures = {name: [] for name in commands}
    for _ in range(ROUNDS):
        for name, command in commands.items():
            latency = measure(recorder, command)
            if latency is not None:
                figures[name].append(latency * 1000)
    return figures


def start_daemon():
    folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher")
    os.makedirs(folder, exist_ok=True)
    pid_file = os.path.join(folder, "pid")
    subprocess.run(["speech-dispatcher", "-d", "-t", "0", "-S",
                    os.path.join(folder, "speechd.sock"), "-P", pid_file],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    for _ in range(50):
        if os.path.exists(pid_file) and os.path.getsize(pid_file) > 0:
            break
        time.sleep(0.1)
    subprocess.run(["spd-say", "-w", "ready"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(pid_file) as f:
        return int(f.read().strip())


def report(figures, reference, candidate):
    ref = statistics.median(figures[reference]) if figures[reference] else float("nan")
    for name in (reference, candidate):
        values = figures[name]
        median = statistics.median(values) if values else float("nan")
        spread = f"{min(values):6.1f} .. {max(values):6.1f}" if values else "no sound"
        print(f"  {name:28s} median {median:6.1f} ms  ({len(values)} heard, {spread} ms)")
    cand = statistics.median(figures[candidate]) if figures[candidate] else float("nan")
    verdict = "within" if cand <= 1.5 * ref else "OVER"
    print(f"  ratio {cand / ref:.2f} ({verdict} the 1.5x goal)")


def main():
    voxlet = sys.argv[1] if len(sys.argv) > 1 else "build/bin/voxlet"
    recorder = Recorder()
    time.sleep(0.5)
    print(f'Latency from start to first audible sample, "{TEXT}", median of {ROUNDS}:')
    print("Embedded engine (no daemon running):")
    embedded = run_rounds(recorder, {
        "espeak-ng": ["espeak-ng", "-s", "218", "-a", "100", TEXT],
        "voxlet (embedded eSpeak NG)": [voxlet, "100,2," + TEXT],
    })
    report(embedded, "espeak-ng", "voxlet (embedded eSpeak NG)")
    daemon = start_daemon()
    try:
        print("Speech Dispatcher (daemon already running):")
        dispatched = run_rounds(recorder, {
            "spd-say": ["spd-say", "-r", "20", "-i", "100", TEXT],
            "voxlet (Speech Dispatcher)": [voxlet, "100,2," + TEXT],
        })
        report(dispatched, "spd-say", "voxlet (Speech Dispatcher)")
    finally:
        subprocess.run(["kill", str(daemon)])
        recorder.stop()


main()

#!/usr/bin/env python3
"""Prints Tonefield's idle CPU with three voices looping next to sox's play
mixing the same three files, on the same sound server in the same run, with
the wake-ups behind each figure, the server's own CPU and each stream's
latency as the server reports it; then each program's threads, each apart
(threads of one name as "name #n"), with their CPU, wake-ups and id, the
output's data thread marked. A program's CPU is its threads' time on a CPU as
the scheduler counts it. Runs it for three stereo 44.1 kHz files of 60 s,
which Tonefield streams, and for three of 10 s, which it decodes whole.
On PulseAudio, with pulse_silence given, also a client that plays silence on a
stream of Tonefield's own settings and does nothing else: what the wake-ups of
that latency cost by themselves. Prints figures; asserts nothing.

Runs on the private desktop, whose sound server it measures:
  scripts/with-desktop.sh bench/perf/idle_pair.py BUILD/bin [BUILD/bench/perf/pulse_silence]
  TONEFIELD_AUDIO_SERVER=pipewire scripts/with-desktop.sh bench/perf/idle_pair.py BUILD/bin
or: cmake --build build --target bench_idle (both servers)"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from capture import Recorder, level_db, sink_input_latencies  # noqa: E402
import program_folder as folders  # noqa: E402
from wav_files import sox_sine  # noqa: E402

ROUNDS = int(os.environ.get("IDLE_ROUNDS", "3"))
WINDOW_SECONDS = float(os.environ.get("IDLE_WINDOW_SECONDS", "10"))
# The recorder only tells which voices are heard; asking a latency above every measured
# stream's keeps it from setting PipeWire's cycle (10 ms there runs the graph at 256 frames,
# twice the wake-ups of the 512 Tonefield asks for). IDLE_RECORDER_MS=10 measures as the tests
# record.
RECORDER_MS = int(os.environ.get("IDLE_RECORDER_MS", "50"))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SERVER_NAMES = ("pulseaudio", "pipewire", "pipewire-pulse", "wireplumber")
# Three files of the 2 x 2 board of three: (0,0), (550,0) and (0,550), each
# 389 units from the start at (275,275), so all three loop at -38.9 dB.
FREQUENCIES_HZ = (330, 440, 550)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def run_seconds(task):
    """A thread's time on a CPU, to the nanosecond (the scheduler's own count; utime and
    stime come in clock ticks, a tenth of a per cent of a 10 s window)."""
    with open(f"/proc/{task}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


def threads(pid):
    """{thread id: (name, CPU seconds, context switches)} of pid's threads now;
    a thread's voluntary and involuntary switches are one per wake-up."""
    found = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            if task == str(pid):
                name += " (main thread)"  # the window thread, apart from others of its name
            with open(f"/proc/{pid}/task/{task}/status") as f:
                switches = sum(int(n) for n in re.findall(r"ctxt_switches:\s+(\d+)", f.read()))
            found[task] = (name, run_seconds(f"{pid}/task/{task}"), switches)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return found


def context_switches(pid):
    return sum(switches for _, _, switches in threads(pid).values())


def server_pids():
    """The sound server processes of this desktop (its runtime folder)."""
    mine = f"XDG_RUNTIME_DIR={os.environ['XDG_RUNTIME_DIR']}".encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
            if name not in SERVER_NAMES:
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if mine in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            continue
    return found


def server_name():
    info = subprocess.run(["pactl", "info"], capture_output=True, text=True).stdout
    match = re.search(r"Server Name: (.*)", info)
    return match.group(1).strip() if match else "unknown"


def pulse_stream(pid):
    """The PulseAudio view of pid's stream: buffer and sink latency."""
    stream = sink_input_latencies(pid)
    if stream is None or stream[0] is None or stream[1] is None or stream[0] + stream[1] <= 0:
        return None
    return f"pulse stream, buffer {stream[0]:.1f} ms + sink {stream[1]:.1f} ms"


def pipewire_stream(pid):
    """The PipeWire view of pid's playback node: its client and its quantum."""
    try:
        out = subprocess.run(["pw-dump"], capture_output=True, text=True, timeout=10).stdout
    except (FileNotFoundError, subprocess.TimeoutExpired):
        return None
    if not out.strip():
        return None
    graph = json.loads(out)
    props = {o["id"]: (o.get("info") or {}).get("props") or {} for o in graph}
    for o in graph:
        p = props[o["id"]]
        if o["type"] != "PipeWire:Interface:Node" or p.get("media.class") != "Stream/Output/Audio":
            continue
        client = props.get(p.get("client.id"), {})
        via_pulse = client.get("client.api") == "pipewire-pulse"
        owner = p if via_pulse else client
        if str(owner.get("application.process.id")) != str(pid):
            continue
        latency = p.get("node.latency", "?")
        frames, _, rate = latency.partition("/")
        text = f"{'pulse service' if via_pulse else 'native'} stream, node.latency {latency}"
        if frames.isdigit() and rate.isdigit():
            text += f" ({int(frames) / int(rate) * 1000:.1f} ms)"
        return text
    return None


def stream_text(pid):
    found = [text for text in (pipewire_stream(pid), pulse_stream(pid)) if text]
    return "; ".join(found) or "stream not found"


class Measured:
    """CPU and wake-ups of one process and of the server over one window."""

    def __init__(self, pid):
        self.pid = pid
        self.servers = server_pids()

    def run(self, seconds):
        before = threads(self.pid)
        server = sum(cpu_seconds(p) for p in self.servers)
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        after = threads(self.pid)
        # Per thread, alive over the whole window; threads of one name read apart as
        # "name #1", "name #2", ... in the order of their ids (their order of creation), so
        # that the same thread of another run of the program gets the same label.
        by_name = {}
        for task in sorted((t for t in after if t in before), key=int):
            by_name.setdefault(after[task][0], []).append(task)
        named = {}
        for name, tasks in by_name.items():
            for n, task in enumerate(tasks, 1):
                label = name if len(tasks) == 1 else f"{name} #{n}"
                _, seconds_then, switches_then = after[task]
                named[label] = ((seconds_then - before[task][1]) / elapsed * 100,
                                (switches_then - before[task][2]) / elapsed, int(task))
        return {
            # Every thread's time in the window; one that ended within it is not counted.
            "cpu": sum(used - (before[t][1] if t in before else 0.0)
                       for t, (_, used, _) in after.items()) / elapsed * 100,
            "wakeups": sum(w for _, w, _ in named.values()),
            "server": (sum(cpu_seconds(p) for p in self.servers) - server) / elapsed * 100,
            "threads": named,
        }


def program_folder(root, bin_dir, seconds):
    folder = folders.make(os.path.join(root, f"three{seconds}"), bin_dir, "silent")
    files = []
    for name, frequency in zip("abc", FREQUENCIES_HZ):
        path = os.path.join(folder, f"{name}.wav")
        sox_sine(path, frequency, seconds, rate=44100, channels=2, quiet=True)
        files.append(path)
    return folder, files


def wait_window(pid, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.05)
    return None


def run_tonefield(folder, driver):
    env = dict(os.environ)
    if driver:
        env["SDL_AUDIODRIVER"] = driver
    proc = subprocess.Popen([os.path.join(folder, "tonefield")], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = wait_window(proc.pid)
    if window:
        subprocess.run(["xdotool", "windowactivate", "--sync", window],
                       stderr=subprocess.DEVNULL)
    return proc


def run_play(files):
    return subprocess.Popen(["play", "-q", "-m", *files, "repeat", "1000"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure(start, recorder, label, rounds):
    """Starts a player rounds times and measures each idle window."""
    for _ in range(rounds):
        recorder.wait_quiet()
        proc = start()
        time.sleep(2)  # start-up and the first ticks settle
        figures = Measured(proc.pid).run(WINDOW_SECONDS)
        figures["stream"] = stream_text(proc.pid)
        samples = recorder.last_samples(1)
        figures["heard"] = sum(level_db(samples, f) > -70 for f in FREQUENCIES_HZ)
        proc.terminate()
        proc.wait(timeout=10)
        label.setdefault("runs", []).append(figures)


def median(runs, key):
    values = [r[key] for r in runs]
    return statistics.median(values), min(values), max(values)


def print_threads(runs):
    """Each thread's CPU and wake-ups, median over the runs, with its id in the last run.
    The thread woken the most is the one the output wakes for every buffer: the output's
    data thread (the audio server's graph cycle, or SDL's audio thread)."""
    labels = sorted({t for r in runs for t in r["threads"]},
                    key=lambda t: -statistics.median(r["threads"].get(t, (0, 0, 0))[0]
                                                     for r in runs))
    woken = {t: statistics.median(r["threads"].get(t, (0, 0, 0))[1] for r in runs)
             for t in labels}
    data = max(labels, key=lambda t: woken[t]) if labels else None
    for thread in labels:
        cpu = statistics.median(r["threads"].get(thread, (0, 0, 0))[0] for r in runs)
        tid = runs[-1]["threads"].get(thread, (0, 0, 0))[2]
        note = "  <- the output's data thread (woken the most)" if thread == data else ""
        print(f"      {thread:28s} {cpu:8.2f} % {woken[thread]:10.0f} /s"
              f"   tid {tid or '-':>7}{note}")


def one_set(root, bin_dir, silence, recorder, seconds, how):
    folder, files = program_folder(root, bin_dir, seconds)
    pipewire = "PipeWire" in server_name()
    players = [("Tonefield, its chosen output", lambda: run_tonefield(folder, None))]
    if pipewire:
        players.append(("Tonefield, SDL pulseaudio driver",
                        lambda: run_tonefield(folder, "pulseaudio")))
    elif silence:
        players.append(("silence at Tonefield's settings", lambda: subprocess.Popen([silence])))
    players.append(("sox play -m of the same three", lambda: run_play(files)))
    results = [(name, {}) for name, _ in players]
    # Rounds alternate the players, so a busy moment costs them alike.
    for _ in range(ROUNDS):
        for (name, start), (_, label) in zip(players, results):
            measure(start, recorder, label, 1)
    print(f"Idle, three stereo 44.1 kHz files of {seconds} s looping ({how});"
          f" server: {server_name()};"
          f" {ROUNDS} windows of {WINDOW_SECONDS:.0f} s each, median (min .. max)")
    print(f"  {'':34s} {'CPU % of a core':>22s} {'wake-ups/s':>20s}"
          f" {'server CPU %':>20s}")
    for name, label in results:
        runs = label["runs"]
        cells = []
        for key, form in (("cpu", "{:.2f}"), ("wakeups", "{:.0f}"), ("server", "{:.2f}")):
            mid, low, high = median(runs, key)
            cells.append(f"{form.format(mid)} ({form.format(low)} .. {form.format(high)})")
        print(f"  {name:34s} {cells[0]:>22s} {cells[1]:>20s} {cells[2]:>20s}")
        heard = "/".join(str(r["heard"]) for r in runs)
        print(f"  {'':34s} voices heard of 3: {heard}; {runs[-1]['stream']}")
        print(f"    per thread, CPU % of a core and wake-ups/s:")
        print_threads(runs)
    ours, theirs = results[0][1]["runs"], results[-1][1]["runs"]
    ratio = statistics.median(r["cpu"] for r in ours) / max(
        statistics.median(r["cpu"] for r in theirs), 1e-9)
    print(f"  Tonefield uses {ratio:.2f}x the CPU of play")


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    silence = sys.argv[2] if len(sys.argv) > 2 else None
    root = tempfile.mkdtemp(dir=os.environ.get("TONEFIELD_DESKTOP"), prefix="idle.")
    recorder = Recorder(RECORDER_MS)
    try:
        print(f"The recorder asks for {RECORDER_MS} ms of latency.")
        one_set(root, bin_dir, silence, recorder, 60, "streamed")
        one_set(root, bin_dir, silence, recorder, 10, "decoded whole")
    finally:
        recorder.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()

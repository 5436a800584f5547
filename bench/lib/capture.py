"""Records the private desktop's null sink "cap" and tells when sound starts
and stops: shared by the benchmark scripts that time what a user hears."""
import math
import os
import re
import subprocess
import sys
import threading
import time

# The end-to-end tests' helpers: one Goertzel level, one WAV writer, one program folder.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "lib"))
from tone_level import RATE, goertzel  # noqa: E402

THRESHOLD = 0.02 * 32768  # the null sink records exact zeros in silence


def level_db(samples, frequency):
    """The level of one frequency in 16-bit samples, in dB of a full-scale
    sine; about -300 dB when it is absent."""
    amplitude = goertzel([x / 32768 for x in samples], frequency)
    return 20 * math.log10(max(amplitude, 2e-15 / max(len(samples), 1)))


class Recorder:
    """Reads the sink's monitor in small blocks and stamps each on arrival.
    On PipeWire the graph runs at the shortest latency any stream asks for,
    latency_msec included: 10 ms makes it wake every 5.3 ms."""

    def __init__(self, latency_msec=10):
        self.proc = subprocess.Popen(
            ["parec", "-d", "cap.monitor", f"--latency-msec={latency_msec}", "--raw",
             "--format=s16le", f"--rate={RATE}", "--channels=1"],
            stdout=subprocess.PIPE)
        self.blocks = []  # (arrival, bytes)
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            data = os.read(fd, 480)
            if not data:
                return
            with self.lock:
                self.blocks.append((time.monotonic(), data))
                # Keeps the last 20 s, enough for every measurement.
                if len(self.blocks) > 4000 and self.blocks[0][0] < time.monotonic() - 20:
                    del self.blocks[:1000]

    def first_loud_after(self, start):
        """Seconds from start to the first loud sample, or None."""
        with self.lock:
            blocks = [b for b in self.blocks if b[0] > start]
        for arrival, data in blocks:
            samples = memoryview(data[:len(data) // 2 * 2]).cast("h")
            for i, s in enumerate(samples):
                if abs(s) > THRESHOLD:
                    later = len(samples) - i - 1
                    return arrival - later / RATE - start
        return None

    def wait_loud_after(self, start, seconds=5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.first_loud_after(start)
            if found is not None:
                return found
            time.sleep(0.02)
        return None

    def quiet_for(self, seconds):
        """True when the last seconds of recording hold no loud sample."""
        now = time.monotonic()
        with self.lock:
            recent = [d for a, d in self.blocks if a > now - seconds]
        return all(abs(s) <= THRESHOLD for d in recent
                   for s in memoryview(d[:len(d) // 2 * 2]).cast("h"))

    def wait_quiet(self, seconds=0.3, most=10):
        deadline = time.monotonic() + most
        while not self.quiet_for(seconds) and time.monotonic() < deadline:
            time.sleep(0.05)

    def last_samples(self, seconds):
        now = time.monotonic()
        with self.lock:
            recent = [d for a, d in self.blocks if a > now - seconds]
        return memoryview(b"".join(recent)[:sum(len(d) for d in recent) // 2 * 2]).cast("h")

    def stop(self):
        self.proc.terminate()


def sink_input_latencies(pid):
    """The PulseAudio server's view of pid's stream: (buffer latency in ms,
    sink latency in ms, sample format), or None without a stream."""
    listing = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True,
                             text=True).stdout
    for block in listing.split("Sink Input #")[1:]:
        if f'application.process.id = "{pid}"' in block:
            buffer = re.search(r"Buffer Latency: (\d+) usec", block)
            sink = re.search(r"Sink Latency: (\d+) usec", block)
            sample_format = re.search(r"Sample S[p]ecification: (.*)", block)
            return (int(buffer.group(1)) / 1000 if buffer else None,
                    int(sink.group(1)) / 1000 if sink else None,
                    sample_format.group(1).strip() if sample_format else None)
    return None

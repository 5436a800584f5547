"""Prints the level of one frequency in each channel of a raw capture.

Usage: tone_level.py FILE FREQUENCY  (s16le, 48 kHz, stereo)
Prints "LEFT RIGHT" in dB relative to full scale of a sine, -200 for silence.
"""
import array
import math
import sys

RATE = 48000
SILENT_DB = -200.0


def goertzel(samples, freq):
    """Amplitude of freq in samples, 1.0 for a full-scale sine."""
    n = len(samples)
    if n == 0:
        return 0.0
    k = 2.0 * math.cos(2.0 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - k * s1 * s2
    return 2.0 * math.sqrt(max(power, 0.0)) / n


def to_db(amplitude):
    return 20 * math.log10(amplitude) if amplitude > 1e-10 else SILENT_DB


def read_channels(path, skip_seconds=0.2):
    """The left and right samples of a capture as floats, after skip_seconds."""
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) // 4 * 4])
    if sys.byteorder != "little":
        data.byteswap()
    start = int(skip_seconds * RATE) * 2
    left = [v / 32768.0 for v in data[start::2]]
    right = [v / 32768.0 for v in data[start + 1 :: 2]]
    return left, right


def hann_windowed(samples):
    """samples under a periodic Hann window, scaled so a steady sine keeps its
    amplitude.

    A tone of a whole number of cycles in the window then leaks into no bin
    but its two neighbours, and any other tone leaks little."""
    n = len(samples)
    step = 2.0 * math.pi / max(n, 1)
    return [x * (1.0 - math.cos(step * i)) for i, x in enumerate(samples)]


def main():
    # Skip the first 0.2 s, where the stream starts.
    left, right = read_channels(sys.argv[1])
    freq = float(sys.argv[2])
    levels = [to_db(goertzel(ch, freq)) for ch in (left, right)]
    print("%.1f %.1f" % tuple(levels))


if __name__ == "__main__":
    main()

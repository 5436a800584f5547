"""Prints the level of one frequency in each channel of a raw capture.

Usage: tone_level.py FILE FREQUENCY  (s16le, 48 kHz, stereo)
Prints "LEFT RIGHT" in dB relative to full scale of a sine, -200 for silence.
"""
import array
import math
import sys

RATE = 48000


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


def main():
    data = array.array("h")
    with open(sys.argv[1], "rb") as f:
        data.frombytes(f.read())
    freq = float(sys.argv[2])
    # Skip the first 0.2 s, where the stream starts.
    start = int(0.2 * RATE) * 2
    left = [v / 32768.0 for v in data[start::2]]
    right = [v / 32768.0 for v in data[start + 1 :: 2]]
    levels = []
    for ch in (left, right):
        a = goertzel(ch, freq)
        levels.append(20 * math.log10(a) if a > 1e-10 else -200.0)
    print("%.1f %.1f" % tuple(levels))


if __name__ == "__main__":
    main()

"""Prints the level of one frequency in the loudest 100 ms of each channel.

Usage: loudest_tone.py FILE FREQUENCY  (s16le, 48 kHz, stereo)
Prints "LEFT RIGHT" in dB relative to full scale of a sine, -200 for silence.
A short burst of the tone, which the level of the whole capture would average
away, shows here at its own level.
"""
import math
import sys

from tone_level import RATE, goertzel, read_channels

WINDOW_FRAMES = RATE // 10


def loudest_db(samples, freq):
    """The highest level of freq over the whole windows of samples."""
    best = 0.0
    for start in range(0, len(samples) - WINDOW_FRAMES + 1, WINDOW_FRAMES):
        best = max(best, goertzel(samples[start : start + WINDOW_FRAMES], freq))
    return 20 * math.log10(best) if best > 1e-10 else -200.0


def main():
    left, right = read_channels(sys.argv[1], skip_seconds=0)
    freq = float(sys.argv[2])
    print("%.1f %.1f" % (loudest_db(left, freq), loudest_db(right, freq)))


if __name__ == "__main__":
    main()

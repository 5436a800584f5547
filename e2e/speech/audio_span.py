#!/usr/bin/env python3
"""Prints how long a raw recording is audible: seconds from its first to its
last sample above the threshold (0 when silent), and its peak level.
  audio_span.py FILE.raw [RATE]   (signed 16-bit, mono, little-endian)"""
import array
import sys

THRESHOLD = 0.02  # of full scale; the null sink records exact zeros in silence


def read(path):
    """The samples of a raw recording; a trailing odd byte is left out."""
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def main():
    path = sys.argv[1]
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 22050
    samples = read(path)
    limit = THRESHOLD * 32768
    loud = [i for i, s in enumerate(samples) if abs(s) > limit]
    span = (loud[-1] - loud[0] + 1) / rate if loud else 0.0
    peak = max((abs(s) for s in samples), default=0) / 32768
    print(f"{span:.3f} {peak:.3f}")


if __name__ == "__main__":
    main()

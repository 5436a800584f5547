#!/usr/bin/env python3
"""Measures speech in a raw recording after a mark:
  speech_measure.py FILE.raw MARK-BYTES [RATE]   (signed 16-bit, mono, little-endian)
prints "span after energy energy_after": the seconds from the first to the
last sample above the threshold (0 when silent), the seconds from the mark to
the last such sample, and the energy (the sum of squared samples, in full
scale squared times seconds) of the whole recording and of the part after
the mark.
  speech_measure.py quiet FILE.raw SECONDS [RATE]
exits 0 when the recording is that long and its last SECONDS are silent."""
import sys

from audio_span import THRESHOLD, read


def quiet(path, seconds, rate):
    samples = read(path)
    tail = int(seconds * rate)
    limit = THRESHOLD * 32768
    sys.exit(0 if len(samples) >= tail and all(abs(s) <= limit for s in samples[-tail:]) else 1)


def main():
    if sys.argv[1] == "quiet":
        quiet(sys.argv[2], float(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 22050)
    path, mark = sys.argv[1], int(sys.argv[2]) // 2
    rate = int(sys.argv[3]) if len(sys.argv) > 3 else 22050
    samples = read(path)
    limit = THRESHOLD * 32768
    loud = [i for i, s in enumerate(samples) if abs(s) > limit]
    span = (loud[-1] - loud[0] + 1) / rate if loud else 0.0
    after = max(0, loud[-1] + 1 - mark) / rate if loud else 0.0
    scale = 32768.0 * 32768.0 * rate
    energy = sum(s * s for s in samples) / scale
    energy_after = sum(s * s for s in samples[mark:]) / scale
    print(f"{span:.3f} {after:.3f} {energy:.4f} {energy_after:.4f}")


main()

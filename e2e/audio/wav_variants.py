#!/usr/bin/env python3
"""Writes and checks the WAV variants of wav_variants.sh.

  wav_variants.py extensible PATH      writes one second of a 1 kHz sine at half
                                       scale, 16-bit stereo, 48 kHz, under a
                                       WAVE_FORMAT_EXTENSIBLE header
  wav_variants.py check CAPTURE [REFERENCE]
                                       checks a capture (raw s16le, 48 kHz,
                                       stereo): a 1 kHz tone with no gap in it,
                                       and with a reference capture, at its levels
                                       and without a higher peak; exit status 1
                                       when the capture fails
"""
import array
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tone_level import RATE, goertzel, hann_windowed, read_channels, to_db  # noqa: E402

TONE = 1000.0
# The window analysed: whole cycles of the tone, after the stream has settled.
SECONDS = 1.0
GAP_WINDOW = RATE // 200  # 5 ms


def extensible(path):
    frames = RATE
    samples = array.array("h")
    for i in range(frames):
        v = int(round(16384 * math.sin(2 * math.pi * TONE * i / RATE)))
        samples.extend((v, v))
    data = samples.tobytes()
    pcm_guid = struct.pack("<IHH", 1, 0x0000, 0x0010) + bytes.fromhex("800000aa00389b71")
    fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 2, RATE, RATE * 4, 4, 16, 22, 16, 0x3) + pcm_guid
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def pitch(samples):
    """The tone's frequency from its rising zero crossings, interpolated."""
    crossings = [i + s0 / (s0 - s1) for i, (s0, s1) in enumerate(zip(samples, samples[1:]))
                 if s0 < 0 <= s1]
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def measure(path):
    left, right = read_channels(path, skip_seconds=0.1)
    n = int(SECONDS * RATE)
    if len(left) < n:
        sys.exit(f"wav_variants: {path} holds {len(left) / RATE:.2f} s, not {SECONDS} s")
    left, right = left[:n], right[:n]
    levels = [to_db(goertzel(hann_windowed(ch), TONE)) for ch in (left, right)]
    peak = max(max(abs(v) for v in ch) for ch in (left, right))
    # The quietest 5 ms against the whole: a near-silent stretch shows here.
    mono = [l + r for l, r in zip(left, right)]
    def rms(part):
        return math.sqrt(sum(v * v for v in part) / max(len(part), 1))
    whole = rms(mono)
    quietest = min(rms(mono[k:k + GAP_WINDOW]) for k in range(0, n - GAP_WINDOW, GAP_WINDOW // 2))
    return {"pitch": pitch(left), "left": levels[0], "right": levels[1], "peak": to_db(peak),
            "gap": to_db(quietest / whole) if whole else -200.0}


def check(capture, reference=None):
    got = measure(capture)
    ref = measure(reference) if reference else None
    problems = []
    if abs(got["pitch"] - TONE) > 0.5:
        problems.append(f"pitch {got['pitch']:.2f} Hz")
    if got["gap"] < -1.0:
        problems.append(f"a 5 ms stretch at {got['gap']:.1f} dB")
    text = f"{got['pitch']:.2f} Hz, {got['left']:.2f}/{got['right']:.2f} dB"
    if ref:
        for side in ("left", "right"):
            if abs(got[side] - ref[side]) > 0.1:
                problems.append(f"{side} {got[side] - ref[side]:+.2f} dB")
        if got["peak"] - ref["peak"] > 0.5:
            problems.append(f"peak {got['peak'] - ref['peak']:+.2f} dB")
        text += (f" ({got['left'] - ref['left']:+.3f}/{got['right'] - ref['right']:+.3f} dB"
                 f" against the reference, peak {got['peak'] - ref['peak']:+.2f} dB)")
    text += f", quietest 5 ms {got['gap']:.2f} dB"
    print(f"{os.path.basename(capture).removesuffix('.raw')}: {text}"
          f" {'ok' if not problems else 'FAIL: ' + ', '.join(problems)}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    if sys.argv[1] == "extensible":
        extensible(sys.argv[2])
    elif sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
    else:
        sys.exit(__doc__)

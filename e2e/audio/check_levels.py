#!/usr/bin/env python3
"""Checks the levels of the recordings made by audio_levels.sh."""
import array
import math
import sys

BLOCK = 4800  # 100 ms at 48 kHz


def blocks(path):
    """Returns (left RMS, right RMS) per 100 ms block of a raw s16le stereo file."""
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    out = []
    for start in range(0, len(data) // 2 - BLOCK + 1, BLOCK):
        seg = data[2 * start : 2 * (start + BLOCK)]
        left = math.sqrt(sum(v * v for v in seg[0::2]) / BLOCK) / 32768
        right = math.sqrt(sum(v * v for v in seg[1::2]) / BLOCK) / 32768
        out.append((left, right))
    return out


def db(x):
    return 20 * math.log10(x) if x > 0 else -200.0


def level(name, folder):
    """Returns (left dB, right dB, sounding blocks) over the blocks that hold the tone."""
    bs = blocks(f"{folder}/{name}.raw")
    loudest = max(max(l, r) for l, r in bs)
    active = [i for i, (l, r) in enumerate(bs) if max(l, r) > loudest * 0.5]
    inner = [bs[i] for i in active[1:-1]] or [bs[i] for i in active]
    left = sum(l for l, _ in inner) / len(inner)
    right = sum(r for _, r in inner) / len(inner)
    print(f"{name}: left {db(left):.1f} dB right {db(right):.1f} dB, tone in {len(active)} blocks")
    return db(left), db(right), len(active)


def main():
    folder = sys.argv[1]
    failures = []

    def expect(what, value, want, tol):
        ok = abs(value - want) <= tol
        print(f"  {what}: {value:.2f} (want {want} +- {tol}) {'ok' if ok else 'FAIL'}")
        if not ok:
            failures.append(what)

    full_l, full_r, full_n = level("full", folder)
    quiet_l, quiet_r, _ = level("quiet", folder)
    pan_l, pan_r, _ = level("panned", folder)
    lo_l, lo_r, _ = level("leftonly", folder)
    _, _, inactive_n = level("inactive", folder)

    expect("full level (sine at half scale, dBFS)", full_l, -9.03, 1.0)
    expect("full balance", full_l - full_r, 0, 0.5)
    expect("volume -2000 vs 0", quiet_l - full_l, -20, 1.0)
    expect("pan 3000 right vs full", pan_r - full_r, 0, 0.5)
    expect("pan 3000 left vs right", pan_l - pan_r, -30, 1.5)
    expect("pan -10000 left vs full", lo_l - full_l, 0, 0.5)
    if lo_r > -80:
        failures.append("pan -10000 leaves the right channel sounding")
        print(f"  pan -10000 right: {lo_r:.1f} dB FAIL")
    expect("tone length in 100 ms blocks", full_n, 15, 2)
    expect("tone length with the window deactivated at 0.6 s", inactive_n, 6, 2)
    if failures:
        print("FAILED:", ", ".join(failures))
        sys.exit(1)


main()

#!/usr/bin/env python3
"""What F11 says of a sound file, from what sox and ffmpeg report of it:
  details_expected.py FILE NAME FOLDER
prints the text up to the loudness ("NAME, in FOLDER, 1.3 seconds, stereo,
48 kHz, FLAC"; no ", in" part for an empty FOLDER) on one line, and on the
next the loudness as ffmpeg's ebur128 filter measures it ("lufs -14.3"),
"silent", or the peak that sox measures for a file too short to measure
("peak -6")."""
import math
import re
import subprocess
import sys

FORMATS = {"wav": "WAV", "flac": "FLAC", "aiff": "AIFF", "vorbis": "Ogg Vorbis"}
SILENT_LUFS = -70  # the loudness measure's floor
SILENT_PEAK = 1e-4  # -80 dBFS


def soxi(option, path):
    return subprocess.run(["soxi", option, path], capture_output=True, text=True,
                          check=True).stdout.strip()


def rounded(x):
    """Rounds halves away from zero, as std::round and std::llround do."""
    return math.floor(abs(x) + 0.5) * (1 if x >= 0 else -1)


def trimmed(value, decimals):
    return f"{value:.{decimals}f}".rstrip("0").rstrip(".")


def spoken_length(seconds):
    if seconds < 0.1:
        return f"{rounded(seconds * 1000)} milliseconds"
    if seconds < 10:
        return trimmed(rounded(seconds * 10) / 10, 1) + " seconds"
    return f"{rounded(seconds)} seconds"


def loudness(path, channels):
    # A mono file counts as heard on two speakers (EBU R128's dual mono).
    graph = "ebur128=dualmono=true" if channels == 1 else "ebur128"
    out = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-i", path, "-af", graph,
                          "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = out[out.rindex("Summary:"):]
    return float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary).group(1))


def peak(path):
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True,
                         check=True).stderr
    amp = [abs(float(v)) for v in re.findall(r"(?:Maximum|Minimum) amplitude:\s+(-?[\d.]+)", out)]
    return max(amp)


def main():
    path, name, folder = sys.argv[1:4]
    rate, channels = int(soxi("-r", path)), int(soxi("-c", path))
    seconds = int(soxi("-s", path)) / rate
    parts = [name] + ([f"in {folder}"] if folder else []) + [
        spoken_length(seconds),
        {1: "mono", 2: "stereo"}.get(channels, f"{channels} channels"),
        trimmed(rate / 1000, 3) + " kHz",
        FORMATS[soxi("-t", path)],
    ]
    print(", ".join(parts))
    lufs = loudness(path, channels)
    if lufs > SILENT_LUFS:
        print(f"lufs {lufs}")
    elif peak(path) < SILENT_PEAK:
        print("silent")
    else:
        print(f"peak {rounded(20 * math.log10(peak(path)))}")


main()

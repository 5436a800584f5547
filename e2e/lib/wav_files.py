"""Writes the WAV files of the end-to-end tests and the benchmarks.

  wav_files.py sine PATH FREQUENCY [SECONDS] [RATE] [VOLUME] [CHANNELS]
      writes a 16-bit sine with sox (2 s, 48 kHz, half of full scale, mono)
"""
import array
import math
import struct
import subprocess
import sys


def sox_sine(path, frequency, seconds=2, rate=48000, volume=0.5, channels=1, quiet=False):
    """Writes a 16-bit sine file with sox."""
    subprocess.run(["sox"] + (["-q"] if quiet else []) +
                   ["-n", "-r", str(rate), "-c", str(channels), "-b", "16", path,
                    "synth", str(seconds), "sine", str(frequency), "vol", str(volume)],
                   check=True)


def wav_header(data_size, rate, riff_size=None, fmt_size=16):
    """The 44-byte header of a mono 16-bit PCM file; riff_size and fmt_size
    may lie about what follows."""
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    riff = riff_size if riff_size is not None else 36 + data_size
    return (b"RIFF" + struct.pack("<I", riff) + b"WAVE"
            + b"fmt " + struct.pack("<I", fmt_size) + fmt
            + b"data" + struct.pack("<I", data_size))


def sine_samples(frequency, seconds, rate, amplitude):
    """Mono 16-bit little-endian samples of a sine peaking at amplitude steps."""
    frames = int(rate * seconds)
    samples = array.array(
        "h", (int(amplitude * math.sin(2 * math.pi * frequency * i / rate)) for i in range(frames)))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


def sine_wav(frequency, seconds, rate, amplitude):
    """A whole mono 16-bit WAV file of a sine, as bytes."""
    data = sine_samples(frequency, seconds, rate, amplitude)
    return wav_header(len(data), rate) + data


def main():
    if len(sys.argv) < 4 or sys.argv[1] != "sine":
        sys.exit(__doc__)
    path, frequency, rest = sys.argv[2], sys.argv[3], sys.argv[4:]
    names = ["seconds", "rate", "volume", "channels"]
    sox_sine(path, frequency, **dict(zip(names, rest)))


if __name__ == "__main__":
    main()

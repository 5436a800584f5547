"""Writes a drum library laid out like a real one, for the search scripts.

  kit_library.py FOLDER
      four kits of five instrument folders, 26 files each, named in the mixed
      spellings of real kits ("BD_01", "bd_02", "bassdrum-3", "Kick 04",
      "EE_Kick_05", ...), so that one name recurs in every kit; plus two files
      named once, "Acoustic Kit/silence.wav" (all zero) and
      "Acoustic Kit/Perc/Triangle Long.wav". Each sound is 0.3 s at 16 kHz,
      shaped by its instrument. Prints the number of files.

  kit_library.py FOLDER --paths
      prints the relative paths it writes, one a line, and writes nothing.
"""
import array
import math
import os
import random
import struct
import sys

RATE = 16000
SECONDS = 0.3
KITS = ["Acoustic Kit", "808 Kit", "Electro Kit", "Vintage"]
SPELLINGS = {
    "Kicks": ["BD_{:02d}", "bd_{:02d}", "bassdrum-{}", "Kick {:02d}", "EE_Kick_{:02d}",
              "VP Kick {}", "PearlKick{}"],
    "Snares": ["SD_{:02d}", "snare {:02d}", "Snare_Rim_{:02d}", "sn-{}"],
    "Hats": ["HH_closed_{:02d}", "OpenHat {:02d}", "hihat-{}"],
    "Toms": ["Tom Low {:02d}", "tom_hi_{:02d}"],
    "Perc": ["Shaker {:02d}", "clap_{:02d}", "Cowbell-{}"],
}
PER_FOLDER = 26
ONCE = ["Acoustic Kit/silence.wav", "Acoustic Kit/Perc/Triangle Long.wav"]


def paths():
    out = []
    for kit in KITS:
        for folder, spellings in SPELLINGS.items():
            for i in range(1, PER_FOLDER + 1):
                out.append(f"{kit}/{folder}/{spellings[i % len(spellings)].format(i)}.wav")
    return out + ONCE


def samples(path, seed):
    rnd = random.Random(seed)
    n = int(RATE * SECONDS)
    if path.endswith("silence.wav"):
        return [0] * n
    folder = path.split("/")[-2]
    hz = {"Kicks": 55, "Snares": 190, "Hats": 0, "Toms": 110, "Perc": 1800}[folder]
    hz *= 1 + rnd.random() * 0.3
    decay = {"Kicks": 12, "Snares": 18, "Hats": 30, "Toms": 9, "Perc": 6}[folder]
    noise = {"Kicks": 0.05, "Snares": 0.6, "Hats": 1.0, "Toms": 0.1, "Perc": 0.2}[folder]
    out = []
    for i in range(n):
        t = i / RATE
        tone = math.sin(2 * math.pi * hz * t) if hz else 0.0
        v = ((1 - noise) * tone + noise * (rnd.random() * 2 - 1)) * math.exp(-decay * t)
        out.append(int(12000 * v))
    return out


def write(path, data):
    frames = array.array("h", data)
    if sys.byteorder != "little":
        frames.byteswap()
    body = frames.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" +
              struct.pack("<I", len(body)))
    with open(path, "wb") as f:
        f.write(header + body)


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--paths"]):
        sys.exit(__doc__)
    if sys.argv[2:] == ["--paths"]:
        print("\n".join(paths()))
        return
    for k, rel in enumerate(paths()):
        full = os.path.join(sys.argv[1], rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        write(full, samples(rel, k))
    print(len(paths()))


if __name__ == "__main__":
    main()

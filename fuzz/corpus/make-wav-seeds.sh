#!/usr/bin/env bash
# Writes the WAV seed corpus: tiny valid files in many encodings (sox) and a
# few broken headers (python3). Run from anywhere; rewrites fuzz/corpus/wav
# but keeps the saved findings there (crash-*, leak-*, timeout-*, oom-*).
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)/wav"
mkdir -p "$out" && cd "$out"
find . -maxdepth 1 -type f ! -name 'crash-*' ! -name 'leak-*' ! -name 'timeout-*' ! -name 'oom-*' -delete

tone() {  # name rate channels seconds sox-output-options...
  local name=$1 rate=$2 channels=$3 seconds=$4
  shift 4
  sox -R -n -r "$rate" -c "$channels" "$@" "$name" synth "$seconds" sine 440 vol 0.5
}
tone u8-mono-8k.wav 8000 1 0.02 -b 8 -e unsigned-integer
tone s16-stereo-22k.wav 22050 2 0.004 -b 16
tone s16-mono-48k.wav 48000 1 0.004 -b 16
tone s24-mono-44k.wav 44100 1 0.003 -b 24
tone s32-stereo-48k.wav 48000 2 0.001 -b 32
tone f32-stereo-44k.wav 44100 2 0.001 -b 32 -e floating-point
tone f64-mono-22k.wav 22050 1 0.002 -b 64 -e floating-point
tone ulaw-mono-8k.wav 8000 1 0.03 -e u-law
tone alaw-stereo-8k.wav 8000 2 0.02 -e a-law
tone ima-adpcm-mono-22k.wav 22050 1 0.02 -e ima-adpcm
tone ms-adpcm-stereo-11k.wav 11025 2 0.01 -e ms-adpcm
tone gsm-mono-8k.wav 8000 1 0.04 -e gsm-full-rate
tone s16-6ch-48k.wav 48000 6 0.0005 -b 16
tone s16-mono-8k.aiff 8000 1 0.02 -b 16
tone ulaw-mono-8k.au 8000 1 0.03 -e u-law

python3 - <<'PY'
import struct

def fmt(tag, channels, rate, bits, align=None):
    align = align or channels * bits // 8
    return b"fmt " + struct.pack("<IHHIIHH", 16, tag, channels, rate, (rate * align) & 0xFFFFFFFF, align, bits)

def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body

def chunk(kind, payload):
    pad = b"\0" if len(payload) % 2 else b""
    return kind + struct.pack("<I", len(payload)) + payload + pad

samples = bytes((i * 37) & 0xFF for i in range(64))
files = {
    # A header cut off inside the fmt chunk.
    "truncated-header.wav": riff(fmt(1, 1, 8000, 16), chunk(b"data", samples))[:30],
    # Absurd fields: 65535 channels, the largest rate, a data chunk past the end.
    "absurd-header.wav": riff(fmt(1, 65535, 0xFFFFFFFF, 16, 2)) + b"data" +
                         struct.pack("<I", 0xFFFFFFF0) + samples,
    # A sane layout at a rate past what the loader takes.
    "absurd-rate.wav": riff(fmt(1, 2, 2000000, 16), chunk(b"data", samples)),
    # A rate of 1 Hz: every frame becomes tens of thousands at the device rate.
    "one-hertz.wav": riff(fmt(1, 1, 1, 8), chunk(b"data", samples[:16])),
    # A data chunk that claims more than the file holds.
    "short-data.wav": riff(fmt(1, 2, 44100, 16)) + b"data" + struct.pack("<I", 100000) + samples,
    # Metadata chunks around the samples: LIST/INFO before, fact and an odd-sized chunk after.
    "list-fact.wav": riff(fmt(1, 1, 22050, 16),
                          chunk(b"LIST", b"INFO" + chunk(b"INAM", b"seed\0")),
                          chunk(b"data", samples),
                          chunk(b"fact", struct.pack("<I", 32)),
                          chunk(b"junk", b"abc")),
}
for name, data in files.items():
    with open(name, "wb") as f:
        f.write(data)
PY

#!/usr/bin/python3
"""How well the arrangement by sound keeps kinds of sound together on real
sample libraries packaged by Debian, against name order and a standard
baseline on the same cells.

Per library it prints the share of each cell's up to four board neighbours
that hold a file of its own family:
  sound     the program's description and placement (arrangement_cells)
  name      the files in the order of their original names
  baseline  MFCC means and deviations, t-SNE to two dimensions (fixed seed),
            cells by linear assignment
and the share of each file's four nearest files that are of its family, in
the program's feature space (knn) and the baseline's (knn-base): the first
tells the description apart from the placement.

The files are copied under random names first, so names carry no hint to
either method. Each file's family comes from its original name (or its kit's
instrument name, or its folder) by the rules below, which were written before
any figure was seen; a file no rule names is left out, and so is a family of
fewer than three files. Velocity layers of one hit count once: of a Hydrogen
instrument only its loudest layer is kept, and of names that differ only by
_hard/_soft only the first.

The feature weights in tonefield/analysis/describe_sound.cpp were tuned on
hydrogen-drumkits alone (--tune prints the weights that search finds), and
so was the projection in tonefield/analysis/feature_projection.h
(train_projection.py); the figures that count are the other libraries, never
tuned on.

The weight of the pitch (feature 59), added after that search, was chosen
by --cross-validate 59: folds of whole hydrogen-drumkits kits.

  library_figures.py [--build build/release] [--tune] [--cross-validate K]
                     [--only NAME]
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy as np
from scipy.optimize import linear_sum_assignment
from sklearn.manifold import TSNE

KITS = "/usr/share/hydrogen/data/drumkits"
TRAINING = "hydrogen-drumkits"

# (family, keywords). A keyword of fewer than four letters must be a whole
# word of the name; a longer one may be part of one. First rule that matches
# wins.
RULES = [
    ("clap", ["clap"]),
    ("hat", ["hihat", "hat", "hh", "closed", "open", "pedal"]),
    ("ride", ["ride", "rd"]),
    ("crash", ["crash", "splash", "china", "cymbal", "cym"]),
    ("tom", ["tom", "floor"]),
    ("snare", ["snare", "sn", "sd", "snr"]),
    ("kick", ["kick", "bd", "bassdrum", "kik"]),
    ("rim", ["rim", "sidestick", "stick"]),
    ("cowbell", ["cowbell", "cb"]),
    ("bell", ["bell"]),
    ("shaker", ["shaker", "shake", "maraca", "tamb", "tambourine"]),
]
# Fallback families (a folder or a library's own prefix) that name no kind
# of sound.
NO_FAMILY = {"drums", "misc", ""}


def words(name):
    name = re.sub(r"([a-z])([A-Z])", r"\1 \2", name)
    return [w for w in re.split(r"[^a-z]+", name.lower()) if w]


def family_of(name, fallback=""):
    ws = words(name)
    joined = " ".join(ws)
    if "bass" in ws and "drum" in ws:
        return "kick"
    for family, keys in RULES:
        for k in keys:
            if (len(k) < 4 and k in ws) or (len(k) >= 4 and k in joined):
                return family
    return None if fallback in NO_FAMILY else fallback


def local(tag):
    return tag.rsplit("}", 1)[-1]


def kit_files(kit_dir):
    """(path, original name, family) of each instrument's loudest layer."""
    root = ET.parse(os.path.join(kit_dir, "drumkit.xml")).getroot()
    out = []
    for inst in root.iter():
        if local(inst.tag) != "instrument":
            continue
        name = next((c.text or "" for c in inst if local(c.tag) == "name"), "")
        best = None
        for layer in inst.iter():
            if local(layer.tag) != "layer":
                continue
            fields = {local(c.tag): (c.text or "") for c in layer}
            top = float(fields.get("max", "1") or 1)
            if fields.get("filename") and (best is None or top > best[0]):
                best = (top, fields["filename"])
        if best is None:  # the oldest kits name the file on the instrument
            fn = next((c.text for c in inst if local(c.tag) == "filename"), None)
            if fn:
                best = (1.0, fn)
        if best is None:
            continue
        path = os.path.join(kit_dir, best[1])
        if not os.path.isfile(path):
            continue
        fam = family_of(name) or family_of(os.path.basename(best[1]))
        out.append((path, os.path.basename(kit_dir) + "/" + name, fam))
    return out


def package_kits(package):
    listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout
    return sorted({os.path.dirname(p) for p in listed.splitlines() if p.endswith("/drumkit.xml")})


def hydrogen_library(package):
    files = []
    for kit in package_kits(package):
        files += kit_files(kit)
    return files


def audio_files(top):
    for d, _, names in os.walk(top):
        for n in sorted(names):
            if n.lower().endswith((".wav", ".flac", ".ogg", ".aif", ".aiff")):
                yield os.path.join(d, n)


def one_per_layer_group(files):
    seen, out = set(), []
    for path, name, fam in sorted(files, key=lambda f: f[1]):
        key = re.sub(r"_(hard|soft)$", "", os.path.splitext(name)[0])
        if key not in seen:
            seen.add(key)
            out.append((path, name, fam))
    return out


def lmms_library():
    top = "/usr/share/lmms/samples"
    files = []
    for p in audio_files(top):
        rel = os.path.relpath(p, top)
        folder = rel.split(os.sep)[0]
        files.append((p, rel, family_of(os.path.basename(p), folder)))
    return one_per_layer_group(files)


def sonic_pi_library():
    listed = subprocess.run(["dpkg", "-L", "sonic-pi-samples"], capture_output=True,
                            text=True).stdout
    files = []
    for p in listed.splitlines():
        if p.endswith((".flac", ".wav")) and os.path.isfile(p):
            base = os.path.basename(p)
            prefix = base.split("_")[0] if "_" in base else ""
            files.append((p, base, family_of(base, prefix)))
    return one_per_layer_group(files)


LIBRARIES = [
    (TRAINING, lambda: hydrogen_library("hydrogen-drumkits")),
    ("hydrogen-data", lambda: hydrogen_library("hydrogen-data")),
    ("lmms-common", lmms_library),
    ("sonic-pi-samples", sonic_pi_library),
]


def keep_families(files):
    files = [f for f in files if f[2]]
    counts = {}
    for f in files:
        counts[f[2]] = counts.get(f[2], 0) + 1
    return [f for f in files if counts[f[2]] >= 3]


def neighbour_share(family_of_cell, side):
    """The program's neighbourAgreement: cells filled row by row."""
    n = len(family_of_cell)
    total, cells = 0.0, 0
    for c in range(n):
        row, col = divmod(c, side)
        near = []
        if col > 0:
            near.append(c - 1)
        if col + 1 < side and c + 1 < n:
            near.append(c + 1)
        if row > 0:
            near.append(c - side)
        if c + side < n:
            near.append(c + side)
        if near:
            total += sum(family_of_cell[k] == family_of_cell[c] for k in near) / len(near)
            cells += 1
    return total / cells if cells else 0.0


def knn_share(x, fam, k=4):
    d = ((x[:, None, :] - x[None, :, :]) ** 2).sum(-1)
    np.fill_diagonal(d, np.inf)
    near = np.argsort(d, axis=1)[:, :k]
    return float(np.mean([[fam[j] == fam[i] for j in near[i]] for i in range(len(fam))]))


def zscore(x):
    sd = x.std(axis=0)
    sd[sd < 1e-9] = 1.0
    return (x - x.mean(axis=0)) / sd


def baseline_cells(mfcc, side):
    n = len(mfcc)
    x = zscore(mfcc)
    emb = TSNE(n_components=2, perplexity=min(30.0, (n - 1) / 3.0), init="pca",
               random_state=0).fit_transform(x)
    rows = (n + side - 1) // side
    cells = np.array([divmod(c, side)[::-1] for c in range(n)], dtype=float)  # (col, row)
    lo, hi = emb.min(axis=0), emb.max(axis=0)
    span = np.where(hi - lo > 1e-9, hi - lo, 1.0)
    pts = (emb - lo) / span * np.array([side - 1, max(rows - 1, 1)])
    cost = ((pts[:, None, :] - cells[None, :, :]) ** 2).sum(-1)
    items, where = linear_sum_assignment(cost)
    item_of_cell = np.empty(n, dtype=int)
    item_of_cell[where] = items
    return item_of_cell


def run_tool(tool, files, work):
    """Copies the files under random names and runs arrangement_cells."""
    rng = random.Random(20)
    names = set()
    copies = []
    for path, _, _ in files:
        while True:
            name = "%016x" % rng.getrandbits(64)
            if name not in names:
                break
        names.add(name)
        dest = os.path.join(work, name + os.path.splitext(path)[1].lower())
        shutil.copyfile(path, dest)
        copies.append(dest)
    order = sorted(range(len(files)), key=lambda i: os.path.basename(copies[i]))
    listing = os.path.join(work, "list.txt")
    with open(listing, "w") as f:
        f.write("".join(copies[i] + "\n" for i in order))
    out = subprocess.run([tool, listing], capture_output=True, text=True, check=True).stdout
    raw, vec, mfcc, cells, side = {}, {}, {}, [], 0
    for line in out.splitlines():
        parts = line.split()
        if parts[0] == "side":
            side = int(parts[1])
        elif parts[0] == "weights":
            run_tool.weights = np.array([float(v) for v in parts[1:]])
        elif parts[0] in ("raw", "vec", "mfcc"):
            {"raw": raw, "vec": vec, "mfcc": mfcc}[parts[0]][int(parts[1])] = [
                float(v) for v in parts[2:]]
        elif parts[0] == "cells":
            cells = [int(v) for v in parts[1:]]
    # Back to the order of files.
    back = {pos: i for pos, i in enumerate(order)}
    n = len(files)
    arr = lambda d: np.array([d[p] for p in range(n)])[np.argsort([back[p] for p in range(n)])]
    return (side, arr(raw), arr(vec), arr(mfcc), [back[c] for c in cells])


def figures(tool, files):
    with tempfile.TemporaryDirectory() as work:
        side, raw, vec, mfcc, cells = run_tool(tool, files, work)
    fam = [f[2] for f in files]
    by_name = sorted(range(len(files)), key=lambda i: files[i][1].lower())
    base = baseline_cells(mfcc, side)
    return {
        "files": len(files),
        "families": len(set(fam)),
        "sound": neighbour_share([fam[i] for i in cells], side),
        "name": neighbour_share([fam[i] for i in by_name], side),
        "baseline": neighbour_share([fam[i] for i in base], side),
        "knn": knn_share(vec, fam),
        "knn-base": knn_share(zscore(mfcc), fam),
    }, raw, fam


# The level is whatever the recording was made at, not a kind of sound: a
# kit's own levels would teach the search otherwise, so it stays out of it.
LOUDNESS_WEIGHT = 0.3


def tune_score(x, fam):
    """Own-family share of the four and of the eight nearest, averaged: the
    eight steady the search."""
    return 0.5 * (knn_share(x, fam, 4) + knn_share(x, fam, 8))


def tune(raw, fam, steps=(0.0, 0.25, 0.5, 1.0, 1.5, 2.0), rounds=4):
    """Greedy search, one feature at a time, for the weights that give the
    most own-family nearest files on the training library."""
    z = zscore(raw)
    w = np.ones(raw.shape[1])
    w[0] = LOUDNESS_WEIGHT
    best = tune_score(z * w, fam)
    for _ in range(rounds):
        changed = False
        for k in range(1, raw.shape[1]):
            for s in steps:
                if s == w[k]:
                    continue
                trial = w.copy()
                trial[k] = s
                score = tune_score(z * trial, fam)
                if score > best + 1e-9:
                    best, w, changed = score, trial, True
        if not changed:
            break
    return w, best


WEIGHT_STEPS = (0.0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0)
DEALS = 3
FOLDS = 3


def kit_folds(kits):
    """The kits dealt into FOLDS folds, DEALS different deals: per deal, each
    file's fold."""
    names = sorted(set(kits))
    out = []
    for seed in range(DEALS):
        order = np.random.RandomState(seed).permutation(len(names))
        fold_of = {names[k]: pos % FOLDS for pos, k in enumerate(order)}
        out.append(np.array([fold_of[k] for k in kits]))
    return out


def cross_validate_weight(raw, fam, kits, weights, feature):
    """Held-out four-nearest shares, folds of whole kits, each standardised
    on its own as the program does with a library it opens, for each weight
    of one feature with the others as shipped; and each weight's gain over
    leaving the feature out, paired fold by fold."""
    fam = np.array(fam)

    def shares(step):
        w = np.array(weights, dtype=float)
        w[feature] = step
        return np.array([knn_share(zscore(raw[fold_of == f]) * w, list(fam[fold_of == f]))
                         for fold_of in kit_folds(kits) for f in range(FOLDS)])

    without = shares(0.0)
    for step in WEIGHT_STEPS:
        s = shares(step)
        gain = s - without
        print("feature %d weight %-4g held-out four-nearest share %.3f, gain %+.4f (se %.4f)" % (
            feature, step, s.mean(), gain.mean(), gain.std(ddof=1) / np.sqrt(len(gain))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--tune", action="store_true",
                    help="search feature weights on %s and print them" % TRAINING)
    ap.add_argument("--cross-validate", type=int, metavar="FEATURE",
                    help="score weights of one feature (its index) on %s by folds of "
                    "whole kits" % TRAINING)
    ap.add_argument("--only", help="one library by name")
    args = ap.parse_args()
    tool = os.path.join(args.build, "bench", "arrangement", "arrangement_cells")
    if not os.access(tool, os.X_OK):
        sys.exit("no %s: build the benchmarks first" % tool)
    print("Tuned on: %s (kits %s); measured on the others." % (
        TRAINING, ", ".join(os.path.basename(k) for k in package_kits("hydrogen-drumkits"))))
    kit_dirs = {}
    for package in ("hydrogen-drumkits", "hydrogen-data"):
        for k in package_kits(package):
            kit_dirs.setdefault(os.path.basename(k), set()).add(package)
    shared = [k for k, p in kit_dirs.items() if len(p) > 1]
    if shared:
        sys.exit("kits in both the training and a measured library: %s" % shared)
    print("%-18s %6s %5s %7s %7s %9s %6s %9s" % ("library", "files", "fams", "sound", "name",
                                                 "baseline", "knn", "knn-base"))
    for name, make in LIBRARIES:
        if args.only and name != args.only:
            continue
        if (args.tune or args.cross_validate is not None) and name != TRAINING:
            continue
        files = keep_families(make())
        if len(files) < 9:
            print("%-18s too few labelled files (%d)" % (name, len(files)))
            continue
        f, raw, fam = figures(tool, files)
        tag = " (tuned on)" if name == TRAINING else ""
        print("%-18s %6d %5d %7.2f %7.2f %9.2f %6.2f %9.2f%s" % (
            name, f["files"], f["families"], f["sound"], f["name"], f["baseline"], f["knn"],
            f["knn-base"], tag), flush=True)
        if args.cross_validate is not None:
            cross_validate_weight(raw, fam, [f[1].split("/")[0] for f in files],
                                  run_tool.weights, args.cross_validate)
        if args.tune:
            w, best = tune(raw, fam)
            print("search score %.3f; four-nearest share with the weights found: %.3f" % (
                best, knn_share(zscore(raw) * w, fam)))
            print("weights found: " + ", ".join("%g" % v for v in w))
            # Taken halfway back to 1, as shipped: the search overfits 219 files.
            shipped = [w[0]] + [(1 + v) / 2 for v in w[1:]]
            print("weights shipped: " + ", ".join("%g" % v for v in shipped))


if __name__ == "__main__":
    main()

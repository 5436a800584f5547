#!/usr/bin/python3
"""Trains the projection that the arrangement by sound compares sounds in, on
the labelled kits of Debian's hydrogen-drumkits alone, and writes it to
tonefield/analysis/feature_projection.h.

The projection is a regularised linear discriminant analysis of the
standardised features: the directions in which files of one family (kick,
snare, hat, ...) lie close and files of different families far apart. The
placement compares each file by its weighted standardised features and its
projection side by side, so that sounds no drum kit holds (pads, loops,
voices) keep the plain description to be told apart by.

How much the projection counts (the blend) and its regularisation are chosen
by grouped cross-validation over the training kits: the kits are dealt into
three folds (three different deals); the feature weights are searched and the
projection trained on two folds (library_figures.py's search) and both are
scored on the third, standardised on its own as the program does with a
library it opens, by the share of each file's four nearest files that are of
its family. A projection is shipped only when it gains over the plain
description by more than twice the gain's standard error over the folds;
otherwise the header holds none. No other library is read.

  train_projection.py [--build build/release] [--out FILE] [--dry-run]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import scipy.linalg

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import library_figures as lf  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(REPO, "tonefield", "analysis", "feature_projection.h")

SHRINKS = (0.2, 0.5, 0.9)
BLENDS = (0.1, 0.25, 0.5, 0.75)
DIRECTIONS = 10
DEALS = 3
FOLDS = 3


def fit_lda(z, fam, shrink, directions):
    """Directions of most between-family over within-family spread, scaled to
    a within-family deviation of 1; the within-family scatter is shrunk
    towards a multiple of the identity by shrink."""
    labels = sorted(set(fam))
    fam = np.array(fam)
    d = z.shape[1]
    mean = z.mean(axis=0)
    sw = np.zeros((d, d))
    sb = np.zeros((d, d))
    for c in labels:
        zc = z[fam == c]
        mc = zc.mean(axis=0)
        sw += (zc - mc).T @ (zc - mc)
        sb += len(zc) * np.outer(mc - mean, mc - mean)
    sw /= len(z)
    sb /= len(z)
    sw = (1 - shrink) * sw + shrink * np.trace(sw) / d * np.eye(d)
    vals, vecs = scipy.linalg.eigh(sb, sw)
    order = np.argsort(vals)[::-1][:min(directions, len(labels) - 1)]
    # eigh normalises to v' Sw v = 1: a within-family deviation of 1.
    return vecs[:, order]


def compare_space(z, weights, proj, blend, scale):
    """The rows the placement compares: weighted features and projection."""
    parts = [np.sqrt(1 - blend) * z * weights]
    if blend > 0:
        parts.append(np.sqrt(blend) * scale * (z @ proj))
    return np.hstack(parts)


def projection_scale(z, weights, proj):
    """Brings the projection's total variance to that of the weighted
    features, so that the blend alone says how much each counts."""
    ident = (z * weights).var(axis=0).sum()
    projected = (z @ proj).var(axis=0).sum()
    return np.sqrt(ident / projected) if projected > 0 else 1.0


def score(x, fam):
    return lf.knn_share(x, fam, 4)


def deals(kits):
    names = sorted(set(kits))
    out = []
    for seed in range(DEALS):
        rng = np.random.RandomState(seed)
        order = rng.permutation(len(names))
        fold_of = {names[k]: pos % FOLDS for pos, k in enumerate(order)}
        out.append(np.array([fold_of[k] for k in kits]))
    return out


def halfway(w):
    """The weights as featureWeights ships them: halfway back to 1."""
    return np.r_[w[0], (1 + w[1:]) / 2]


def cross_validate(raw, fam, kits):
    """Held-out four-nearest shares, one a fold, of the plain description
    (its weights searched on the training part as library_figures.py --tune
    does) and of it beside each projection."""
    fam = np.array(fam)
    results = {}
    for fold_of in deals(kits):
        for f in range(FOLDS):
            train, test = fold_of != f, fold_of == f
            weights = halfway(lf.tune(raw[train], list(fam[train]))[0])
            zt, zh = lf.zscore(raw[train]), lf.zscore(raw[test])
            held = list(fam[test])
            results.setdefault((0.0, 0.0), []).append(score(zh * weights, held))
            for shrink in SHRINKS:
                proj = fit_lda(zt, list(fam[train]), shrink, DIRECTIONS)
                scale = projection_scale(zt, weights, proj)
                for b in BLENDS:
                    results.setdefault((shrink, b), []).append(
                        score(compare_space(zh, weights, proj, b, scale), held))
    return {k: np.array(v) for k, v in results.items()}


def choose(results):
    """The projection that gains most over the plain description on the
    held-out folds, if its gain is more than twice its standard error;
    otherwise none."""
    plain = results[(0.0, 0.0)]
    best, best_gain = (0.0, 0.0), 0.0
    for key, v in results.items():
        if key == (0.0, 0.0):
            continue
        gain = v - plain
        se = gain.std(ddof=1) / np.sqrt(len(gain))
        if gain.mean() > 2 * se and gain.mean() > best_gain:
            best, best_gain = key, gain.mean()
    return best


def literal(v):
    """A C++ float literal of v."""
    text = "%.7g" % v
    return text + ("f" if any(c in text for c in ".en") else ".0f")


def write_header(path, proj, plain_share):
    d, k = proj.shape
    values = "".join("    %s,\n" % literal(v) for v in proj.reshape(-1))
    text = """// Generated by bench/arrangement/train_projection.py from the labelled kits
// of Debian's hydrogen-drumkits; do not edit. Run it again whenever the
// features change.
#pragma once

#include <array>

#include "tonefield/analysis/sound_features.h"

namespace tonefield::analysis {

// The number of directions the standardised features are projected onto.
inline constexpr int kProjectedCount = %d;

// How much the weighted standardised features count beside the projection.
inline constexpr float kPlainShare = %s;

// Row-major, kFeatureCount rows of kProjectedCount: the standardised
// features times this give the projection, its share already in it.
inline constexpr int kProjectionSize = kFeatureCount * kProjectedCount;
inline constexpr std::array<float, kProjectionSize> kProjection = {
%s};

static_assert(kFeatureCount == %d, "train the projection again for the new features");

}  // namespace tonefield::analysis
""" % (k, literal(plain_share), values, d)
    with open(path, "w") as f:
        f.write(text)
    fmt = shutil.which("clang-format-14") or shutil.which("clang-format")
    if fmt:
        subprocess.run([fmt, "-i", "--style=file", path], check=True, cwd=REPO)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--dry-run", action="store_true", help="print the choice, write nothing")
    ap.add_argument("--blend", type=float, help="ship this blend whatever the folds say")
    ap.add_argument("--shrink", type=float, default=0.5, help="with --blend")
    args = ap.parse_args()
    tool = os.path.join(args.build, "bench", "arrangement", "arrangement_cells")
    if not os.access(tool, os.X_OK):
        sys.exit("no %s: build the benchmarks first" % tool)
    files = lf.keep_families(lf.hydrogen_library(lf.TRAINING))
    kits = [f[1].split("/")[0] for f in files]
    fam = [f[2] for f in files]
    with tempfile.TemporaryDirectory() as work:
        _, raw, _, _, _ = lf.run_tool(tool, files, work)
    weights = lf.run_tool.weights  # as shipped, for the projection's scale
    print("Trained on: %s, %d files of %d kits, %d families." % (
        lf.TRAINING, len(files), len(set(kits)), len(set(fam))))
    results = cross_validate(raw, fam, kits) if args.blend is None else {}
    if results:
        plain = results[(0.0, 0.0)]
        print("held-out four-nearest share over %d folds, plain description %.3f" % (
            len(plain), plain.mean()))
    for shrink in SHRINKS if results else ():
        print("  shrink %-4g gain at blend %s" % (shrink, "  ".join(
            "%g: %+.3f (se %.3f)" % (b, (results[(shrink, b)] - plain).mean(),
                                    (results[(shrink, b)] - plain).std(ddof=1) /
                                    np.sqrt(len(plain))) for b in BLENDS)))
    shrink, blend = choose(results) if args.blend is None else (args.shrink, args.blend)
    z = lf.zscore(raw)
    if blend == 0:
        print("chosen: no projection (none gains more than twice its standard error)")
        proj = np.zeros((raw.shape[1], 0))
    else:
        print("chosen: shrink %g, blend %g" % (shrink, blend))
        proj = fit_lda(z, fam, shrink, DIRECTIONS)
        proj = np.sqrt(blend) * projection_scale(z, weights, proj) * proj
    if not args.dry_run:
        write_header(args.out, proj, np.sqrt(1 - blend))
        print("wrote %s" % os.path.relpath(args.out, REPO))


if __name__ == "__main__":
    main()

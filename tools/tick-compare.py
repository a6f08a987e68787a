#!/usr/bin/python3
"""Tick by tick, where two renders of one small test song part ways.

  tools/tick-compare.py A.wav B.wav [--tempo 125] [--ticks N] [--all]

Cuts both renders into ticks (2.5 / tempo seconds each, from the start) and
gives for each tick the left and right level and the pitch (by
autocorrelation of the mono mix) of each render. The overall level of B is
first scaled to A's, since players mix at different gains; a tick is marked
when a level differs by more than 1.5 dB (or one render is silent where the
other is not) or the pitch by more than 25 cents. Prints the marked ticks
(every tick with --all) and a last line "ticks N differ M". For songs of one
or two voices with plain waveforms, as behaviour tests are written. Needs
numpy; a tool for comparing, not a test.
"""
import argparse
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from similarity import read_channels  # noqa: E402


def pitch(block, rate):
    block = block - block.mean()
    if np.sqrt((block ** 2).mean()) < 1e-4 or len(block) < 64:
        return None
    corr = np.correlate(block, block, "full")[len(block) - 1:]
    low = int(rate / 4000)  # up to 4 kHz
    high = min(len(corr) - 1, int(rate / 30))
    if high <= low + 1:
        return None
    lag = low + int(np.argmax(corr[low:high]))
    if corr[lag] < 0.3 * corr[0]:
        return None
    # Parabolic refinement of a true peak only: at the search's edge the
    # parabola can put the lag anywhere, even below 0.
    if low < lag < high:
        a, b, c = corr[lag - 1], corr[lag], corr[lag + 1]
        d = a - 2 * b + c
        # Only a true peak is refined, and never by more than a lag: a flat
        # top would give a wild offset.
        if d < 0 and abs(0.5 * (a - c) / d) <= 1:
            lag = lag + 0.5 * (a - c) / d
    return rate / lag


def db(x):
    return 20 * math.log10(x) if x > 1e-5 else -100.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--tempo", type=float, default=125)
    parser.add_argument("--ticks", type=int, default=0)
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    a, rate = read_channels(args.a)
    b, rate_b = read_channels(args.b)
    if rate != rate_b:
        raise SystemExit("the two renders must have one rate")
    tick = int(round(rate * 2.5 / args.tempo))
    count = min(len(a), len(b)) // tick
    if args.ticks:
        count = min(count, args.ticks)
    ra = np.sqrt((a[:count * tick] ** 2).mean()) + 1e-12
    rb = np.sqrt((b[:count * tick] ** 2).mean()) + 1e-12
    b = b * (ra / rb)
    differ = 0
    for t in range(count):
        sa, sb = a[t * tick:(t + 1) * tick], b[t * tick:(t + 1) * tick]
        la = [db(np.sqrt((sa[:, c] ** 2).mean())) for c in range(sa.shape[1])]
        lb = [db(np.sqrt((sb[:, c] ** 2).mean())) for c in range(sb.shape[1])]
        pa, pb = pitch(sa.mean(axis=1), rate), pitch(sb.mean(axis=1), rate)
        marked = any((x > -60) != (y > -60) or (x > -60 and abs(x - y) > 1.5)
                     for x, y in zip(la, lb))
        if pa and pb and pa > 0 and pb > 0 and abs(1200 * math.log2(pa / pb)) > 25:
            marked = True
        differ += marked
        if marked or args.all:
            fa = f"{pa:8.1f}" if pa else "       -"
            fb = f"{pb:8.1f}" if pb else "       -"
            levels = " ".join(f"{x:6.1f}/{y:6.1f}" for x, y in zip(la, lb))
            print(f"{'*' if marked else ' '} tick {t:4d}  level {levels}  Hz {fa} /{fb}")
    print(f"ticks {count} differ {differ}")


if __name__ == "__main__":
    main()

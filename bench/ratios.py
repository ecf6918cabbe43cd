#!/usr/bin/env python3
"""Prints the medians of a benchmark run side by side, then one line per
target ratio: its value, the target and whether it holds.
    ratios.py BENCH_JSON WINDOW_PAINT_MS PEAK_KB"""
import json
import sys

runs = json.load(open(sys.argv[1]))
median = {}
for b in runs["benchmarks"]:
    if b.get("aggregate_name") == "median":
        median[b["run_name"]] = b["real_time"]  # milliseconds

print("\nMedians of %d repetitions, real time:" % runs["benchmarks"][0].get("repetitions", 0))
for name, ms in sorted(median.items()):
    print("  %-36s %10.3f ms" % (name, ms))

# (label, measured, yardstick, the largest ratio that holds)
targets = [
    ("BM_DeleteSelection / BM_RawRewrite", "BM_DeleteSelection", "BM_RawRewrite", 2.0),
    ("BM_Update / BM_SqliteUpdate", "BM_Update", "BM_SqliteUpdate", 0.5),
    ("BM_Update / BM_SqliteUpdateIndexed", "BM_Update", "BM_SqliteUpdateIndexed", 2.0),
    ("BM_SelectAll / BM_SqliteSelectAll", "BM_SelectAll", "BM_SqliteSelectAll", 1.0),
    ("BM_SelectStation/56 / BM_RawRead", "BM_SelectStation/56", "BM_RawRead", 1.5),
    ("BM_RemoveDistrict / BM_RawRewrite", "BM_RemoveDistrict", "BM_RawRewrite", 1.2),
    ("BM_LoadCarList / BM_SelectStation/10000", "BM_LoadCarList", "BM_SelectStation/10000", 2.0),
    ("BM_SearchAnyPlace / BM_SelectAll", "BM_SearchAnyPlace", "BM_SelectAll", 3.0),
]
print("\nTargets:")
held = 0
lines = 0
for label, a, b, limit in targets:
    lines += 1
    if a not in median or b not in median:
        print("  %-42s not measured (target at most %.1f): missed" % (label, limit))
        continue
    ratio = median[a] / median[b]
    ok = ratio <= limit
    held += ok
    print("  %-42s %6.2f  (target at most %.1f): %s" % (label, ratio, limit, "holds" if ok else "MISSED"))
paint, peak = float(sys.argv[2]), int(sys.argv[3])
for label, value, unit, limit, ok in [
    ("real window: key to 10,000 cars painted", paint, "ms", "at most 30 ms", paint <= 30),
    ("real window: peak resident memory", peak / 1024, "MB", "under 64 MB", peak < 64 * 1024),
]:
    lines += 1
    held += ok
    print("  %-42s %6.1f %s (target %s): %s" % (label, value, unit, limit, "holds" if ok else "MISSED"))
print("\n%d of %d targets hold." % (held, lines))

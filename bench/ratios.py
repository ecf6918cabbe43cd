#!/usr/bin/env python3
"""Prints the medians of a benchmark run side by side, then one line per
target: its value, the target and whether it holds. The real window's
figures come in files of "NAME VALUE" lines, a line per run (see
window/window_paint.sh and window/limit_window.sh); an empty file is a
probe that failed, and its targets are missed. The server's benchmarks
come in a JSON file of their own; a missing or empty one is a run that
failed, and their targets are missed.
An operator's three steps come in two such files too, measured on a folder
here and in a distant office (window/office_window.sh), the office's also
with its measured round trips.
    ratios.py BENCH_JSON WINDOW_PAINT LIMIT_WINDOW LIMIT_CARS SERVER_JSON
              OFFICE_LOCAL OFFICE_DISTANT"""
import json
import sys



def medians(runs):
    """Each benchmark's median real time, and of its statements per call."""
    times, statements = {}, {}
    for b in runs["benchmarks"]:
        if b.get("aggregate_name") == "median":
            times[b["run_name"]] = b["real_time"]  # milliseconds
            if "statements" in b:
                statements[b["run_name"]] = b["statements"]
    return times, statements


def server_runs(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"benchmarks": []}


runs = json.load(open(sys.argv[1]))
median, _ = medians(runs)
server = server_runs(sys.argv[5])
server_median, statements = medians(server)

print("\nMedians of %d repetitions, real time:" % runs["benchmarks"][0].get("repetitions", 0))
for name, ms in sorted(median.items()):
    print("  %-36s %10.3f ms" % (name, ms))
if server_median:
    print("\nThe registry on a PostgreSQL server, over its unix socket, medians of %d repetitions:"
          % server["benchmarks"][0].get("repetitions", 0))
    for name, ms in sorted(server_median.items()):
        sent = "  statements a call: %g" % statements[name] if name in statements else ""
        print("  %-36s %10.3f ms%s" % (name, ms, sent))
else:
    print("\nThe registry on a PostgreSQL server: not measured (its benchmarks failed)")
median.update(server_median)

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
    # A window looks for others' changes four times a second.
    ("BM_ChangedElsewhere / BM_CarsAtBigStation", "BM_ChangedElsewhere", "BM_CarsAtBigStation", 0.01),
    # On a server, against the same query through libpq with its rows untouched.
    ("BM_ServerCarsAt / BM_ServerRawCarsAt", "BM_ServerCarsAt", "BM_ServerRawCarsAt", 1.5),
]
# carbook-tool import of 65,535 cars against SQLite, at each mix of references.
targets += [
    ("BM_Import/%d / BM_SqliteImport/%d" % (n, n), "BM_Import/%d" % n, "BM_SqliteImport/%d" % n, 1.0)
    for n in (100, 5000, 65535)
]
print("\nTargets:")
held = 0
lines = 0
for label, a, b, limit in targets:
    lines += 1
    if a not in median or b not in median:
        print("  %-50s not measured (target at most %g): missed" % (label, limit))
        continue
    ratio = median[a] / median[b]
    ok = ratio <= limit
    held += ok
    print("  %-50s %6.3f  (target at most %g): %s" % (label, ratio, limit, "holds" if ok else "MISSED"))

# Statements a write sends to the server, each a round trip: an add at most
# two and its commit, a selection deleted in one; and a search read in one.
sent_targets = [
    ("BM_ServerAddCar: statements sent", "BM_ServerAddCar", 3),
    ("BM_ServerRemoveCars (556 cars): statements sent", "BM_ServerRemoveCars", 1),
    ("BM_ServerFindCars: statements sent", "BM_ServerFindCars", 1),
]
for label, name, most in sent_targets:
    lines += 1
    if name not in statements:
        print("  %-50s not measured (target at most %d): missed" % (label, most))
        continue
    ok = statements[name] <= most
    held += ok
    print("  %-50s %6g  (target at most %d): %s" % (label, statements[name], most, "holds" if ok else "MISSED"))


def figures(path):
    """The median of each figure over the runs in the file."""
    runs = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                runs.setdefault(parts[0], []).append(float(parts[1]))
    return {name: sorted(values)[len(values) // 2] for name, values in runs.items()}


paint, limit, cars = (figures(path) for path in sys.argv[2:5])
MS, MB = "ms", "MB"
# (label, figures, name, unit, the largest value that holds; None: no target)
window = [
    ("real window: key to 10,000 cars painted", paint, "paint_ms", MS, 30),
    ("real window: peak resident memory", paint, "peak_kb", MB, 64),
    ("limit: start to the main window shown", limit, "start", MS, 500),
]
for name in ["district_open", "station_open", "model_open", "stations_district_open", "search_model_open"]:
    window.append(("limit: %s (drop-down opens)" % name, limit, name, MS, 100))
for name in ["station_refill", "models_closed"]:
    window.append(("limit: %s (combo refilled)" % name, limit, name, MS, 100))
for name in ["districts_window", "stations_window", "models_window", "search_window", "stations_list"]:
    window.append(("limit: %s (window or its list)" % name, limit, name, MS, 200))
for name in ["cars_shown", "districts_closed", "stations_closed"]:
    window.append(("limit: %s" % name, limit, name, MS, None))
window.append(("limit: peak resident memory", limit, "peak_kb", MB, None))
window.append(("65,535 cars listed: peak resident memory", cars, "peak_kb", MB, 64))

for label, measured, name, unit, most in window:
    if name not in measured:
        if most is not None:
            lines += 1
            print("  %-50s not measured (the window probe failed): missed" % label)
        continue
    value = measured[name] / 1024 if unit == MB else measured[name]
    if most is None:
        print("  %-50s %6.1f %s" % (label, value, unit))
        continue
    lines += 1
    ok = value < most if unit == MB else value <= most
    held += ok
    bound = "under %d MB" % most if unit == MB else "at most %d ms" % most
    print("  %-50s %6.1f %s (target %s): %s" % (label, value, unit, bound, "holds" if ok else "MISSED"))
# An operator's three steps, here and in the distant office, each beside
# the office's target.
local, office = (figures(path) for path in sys.argv[6:8])
if "ping_ms" in office:
    print("\nA distant office, round trip measured: ping %.1f ms, SELECT 1 %.1f ms"
          % (office["ping_ms"], office.get("select_ms", float("nan"))))
else:
    print("\nA distant office: not measured (it did not come up)")
print("  %-50s %9s %9s" % ("real window, median", "here", "office"))
for label, name, most in [("choose the 10,000-car station to its cars painted", "choose_ms", 150),
                          ("add a car there to the list painted", "add_ms", 100),
                          ("search by number there to the result painted", "search_ms", 200)]:
    lines += 1
    here = "%6.1f ms" % local[name] if name in local else "none"
    if name not in office:
        print("  %-50s %9s %9s (target at most %d ms): missed" % (label, here, "none", most))
        continue
    ok = office[name] <= most
    held += ok
    print("  %-50s %9s %6.1f ms (target at most %d ms): %s"
          % (label, here, office[name], most, "holds" if ok else "MISSED"))
# The server's other figures beside their limits, with no target. The
# time of two round trips and a commit: SELECT 1 and a raw INSERT.
print("\nThe server beside its limits (no target):")
if "BM_ServerRoundTrip" in median and "BM_ServerRawInsert" in median:
    median["two round trips and a commit"] = median["BM_ServerRoundTrip"] + median["BM_ServerRawInsert"]
for a, b in [("BM_ServerCarsContaining", "BM_ServerRawContaining"),
             ("BM_ServerAddCar", "two round trips and a commit"),
             ("BM_ServerAddCar", "BM_ServerRoundTrip"), ("BM_ServerAddCar", "BM_ServerRawInsert"),
             ("BM_ServerRemoveCars", "BM_ServerRoundTrip")]:
    label = "%s / %s" % (a, b)
    if a in median and b in median:
        print("  %-50s %6.3f" % (label, median[a] / median[b]))
    else:
        print("  %-50s not measured" % label)
print("\n%d of %d targets hold." % (held, lines))

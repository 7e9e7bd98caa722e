#!/usr/bin/env python3
"""Min and median per benchmark from Google Benchmark JSON files, side by side.

Usage: bench/summary.py before.json after.json [...]
Each file is the --benchmark_out of one run with --benchmark_repetitions; the table has one
row per benchmark and, per file, the minimum and median of the repetitions' real and CPU
times (the unit the benchmark reports in) and of its items per second where it counts
items.
"""
import json
import statistics
import sys


def load(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rows = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        row = rows.setdefault(run["run_name"], {"unit": run["time_unit"], "real": [], "cpu": [], "items": []})
        row["real"].append(run["real_time"])
        row["cpu"].append(run["cpu_time"])
        if "items_per_second" in run:
            row["items"].append(run["items_per_second"])
    return rows


def figure(values, unit=""):
    if not values:
        return "-"
    return f"{min(values):.4g} / {statistics.median(values):.4g}{unit}"


def main(paths):
    tables = [load(p) for p in paths]
    names = []
    for table in tables:
        names += [n for n in table if n not in names]
    print("| benchmark | " + " | ".join(f"{p}: real min / median | cpu min / median" for p in paths) + " |")
    print("|---|" + "---|---|" * len(paths))
    for name in names:
        cells = []
        for table in tables:
            row = table.get(name)
            if row is None:
                cells += ["-", "-"]
                continue
            unit = " " + row["unit"]
            cpu = figure(row["cpu"], unit)
            if row["items"]:
                cpu += f" ({figure([v / 1000 for v in row['items']], 'k/s')})"
            cells += [figure(row["real"], unit), cpu]
        print(f"| `{name}` | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])

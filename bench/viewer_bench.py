#!/usr/bin/python3
"""The viewer's reading of a week of adcview-log's daily files, beside cat and pandas.

Usage: viewer_bench.py --bench VIEWER_BENCH [--runs N] [--pandas-runs M]
Makes 7 daily files at 200 ms (3,024,000 rows) with `viewer_bench make` in a temporary folder
(removed after), warms the page cache with them, then in each round runs side by side: `cat` of
the files to /dev/null, `viewer_bench read` (the viewer's reader into one time line and its
min/max pyramid, what the first full picture needs) with one thread and with two, and in this process pandas.read_csv(path, parse_dates=["time"]) of each file
(the first M rounds); and apart, the copies that following the week makes for a new row. cat and the reader are timed from exec to exit; pandas inside this process
(its import and start not counted). Prints medians [min .. max] and the ratios, and the reader's
resident memory per row (after the load, and at its peak) above the program before it read.
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = 3_024_000


def timed(command, **kwargs):
    started = time.perf_counter()
    result = subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - started, result


def read_files(files):
    for path in files:
        with open(path, "rb") as file:
            while file.read(1 << 20):
                pass


def reader(bench, files, threads, follow=False):
    seconds, result = timed([bench, "read", "--threads", str(threads)] +
                            (["--follow"] if follow else []) + files,
                            capture_output=True, text=True)
    words = result.stdout.split()
    figures = dict(zip(words[0::2], words[1::2]))
    if int(figures["rows"]) != ROWS:
        sys.exit("viewer_bench.py: the reader read %s rows, not %d" % (figures["rows"], ROWS))
    before = int(figures["rss_before_kib"])
    return {"wall": seconds, "inside": float(figures["seconds"]),
            "timeline": float(figures["timeline_seconds"]),
            "follow": float(figures["follow_seconds"]),
            "per_row": (int(figures["rss_after_kib"]) - before) * 1024 / ROWS,
            "peak_per_row": (int(figures["peak_kib"]) - before) * 1024 / ROWS}


def pandas_read(files):
    import pandas
    started = time.perf_counter()
    rows = 0
    for path in files:
        rows += len(pandas.read_csv(path, parse_dates=["time"]))
    seconds = time.perf_counter() - started
    if rows != ROWS:
        sys.exit("viewer_bench.py: pandas read %d rows, not %d" % (rows, ROWS))
    return seconds


def spread(values):
    return "%.3f [%.3f .. %.3f]" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--pandas-runs", type=int, default=3)
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="viewerbench.") as folder:
        made, _ = timed([arguments.bench, "make", folder])
        files = sorted(glob.glob(os.path.join(folder, "*.csv")))
        size = sum(os.path.getsize(path) for path in files)
        print("viewer: %d files, %.1f MiB, %d rows, made in %.1f s" %
              (len(files), size / 2**20, ROWS, made))
        read_files(files)
        read_files(files)

        cat, one, two, pandas, follow = [], [], [], [], []
        for run in range(arguments.runs):
            with open(os.devnull, "wb") as null:
                cat.append(timed(["cat"] + files, stdout=null)[0])
            one.append(reader(arguments.bench, files, 1))
            two.append(reader(arguments.bench, files, 2))
            follow.append(reader(arguments.bench, files, 1, follow=True)["follow"])
            if run < arguments.pandas_runs:
                pandas.append(pandas_read(files))

    def of(runs, key):
        return [r[key] for r in runs]

    cat_median = statistics.median(cat)
    pandas_median = statistics.median(pandas) if pandas else float("nan")
    print("%-44s %s" % ("cat of the files, page cache (s)", spread(cat)))
    if pandas:
        print("%-44s %s" % ("pandas.read_csv, parse_dates (s)", spread(pandas)))
    for name, runs in (("1 thread", one), ("2 threads", two)):
        wall = of(runs, "wall")
        print("%-44s %s" % ("reader, time line and pyramid, %s (s)" % name, spread(wall)))
        print("%-44s %s, of it the time line %s" % ("  inside the program", spread(of(runs, "inside")),
                                                   spread(of(runs, "timeline"))))
        print("%-44s %.2f x cat (target <= 6), %.4f x pandas (target <= 0.2)" %
              ("", statistics.median(wall) / cat_median,
               statistics.median(wall) / pandas_median))
        print("%-44s %.1f after the load, %.1f at the peak" %
              ("  resident bytes per row", statistics.median(of(runs, "per_row")),
               statistics.median(of(runs, "peak_per_row"))))
    print("%-44s %s" % ("following the week: a new row's copies (s)", spread(follow)))


if __name__ == "__main__":
    main()

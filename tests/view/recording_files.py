"""Recordings for the viewer's scripted tests, written as adcview-log writes them (UTC rows)."""

import time

HEADER = "time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error\n"
START_S = 1797411600  # 2026-12-16 09:00:00 UTC


def write_recording(path, counts, interval_ms=200):
    """One row per (count0, count1) of counts, interval_ms apart from START_S."""
    with open(path, "w", newline="") as out:
        out.write(HEADER)
        for i, (count0, count1) in enumerate(counts):
            ms = i * interval_ms
            stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(START_S + ms // 1000))
            out.write(f"{stamp}.{ms % 1000:03d}+00:00,{ms // 1000}.{ms % 1000:03d},"
                      f"{count0},{volts7(count0)},{count1},{volts7(count1)},\n")


def volts7(count):
    """A count's exact volts with seven decimals, as the CSV gives them."""
    tenths = count * 625
    return f"{tenths // 10000000}.{tenths % 10000000:07d}"

#!/usr/bin/env python3
"""Times the package reader against Python's zipfile on the same members.

Writes the 0.05-degree sample package with tools/sk_sample_data.py (New
Zealand: three variables, thirty months), then alternates: one batch of
bench_package_read (open the package and read every grid, in its own
process), one batch of Python's zipfile reading the same members (Info.xml,
every lats.dat, lons.dat and NN.dat) in this process. Python's zipfile is a
SEPARATE PROGRAM from ours: each side is timed inside its own process, the
batches interleaved. A new buffer per member on both sides. A SECONDARY figure:
the figure of record is bench_package_read's libzip in the same process.

    python3 bench/compare_zipfile.py [--build build] [--res 0.05] [--runs 9]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def python_read_all(path):
    with zipfile.ZipFile(path) as z:
        total = 0
        for info in z.infolist():
            name = info.filename.replace("\\", "/")
            if name == "Info.xml" or (name.endswith(".dat") and "/" in name):
                total += len(z.read(info))
        return total


def time_python(path, seconds):
    """The mean real and CPU ms per open-and-read-all over a batch of about `seconds`."""
    runs = 0
    start, cpu_start = time.perf_counter(), time.process_time()
    while True:
        python_read_all(path)
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds and runs >= 3:
            return elapsed / runs * 1000.0, (time.process_time() - cpu_start) / runs * 1000.0


def time_ours(exe, env, seconds):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([exe, "--benchmark_out=" + out.name, "--benchmark_out_format=json",
                        "--benchmark_filter=BM_OpenAndReadEveryGrid$", "--benchmark_repetitions=1",
                        "--benchmark_min_time=%g" % seconds],
                       env=env, check=True, capture_output=True, text=True)
        bench = json.load(out)["benchmarks"][0]
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[bench["time_unit"]]
    return bench["real_time"] * unit, bench["cpu_time"] * unit


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--res", default="0.05")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=0.5, help="length of one batch")
    args = parser.parse_args()
    exe = os.path.join(args.build, "bin", "bench_package_read")
    if not os.path.exists(exe):
        sys.exit("build bench_package_read first: %s is missing" % exe)
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "sk_sample_data.py"),
                        "--out", tmp, "--res", args.res, "--only-forecast"], check=True,
                       stdout=subprocess.DEVNULL)
        package = os.path.join(tmp, "forecasts", "NZ_E2.201311.skpkg")
        env = dict(os.environ, SK_BENCH_PACKAGE=package, QT_QPA_PLATFORM="offscreen")
        time_ours(exe, env, 0.1)  # warm-up pair
        time_python(package, 0.1)
        ours, python = [], []
        for _ in range(args.runs):
            ours.append(time_ours(exe, env, args.seconds))
            python.append(time_python(package, args.seconds))
        with zipfile.ZipFile(package) as z:
            members = len(z.infolist())
            raw = sum(i.file_size for i in z.infolist())
        print("package: %s at %s degrees (%d bytes on disk, %d members, %d bytes unpacked)"
              % (os.path.basename(package), args.res, os.path.getsize(package), members, raw))
        print("SECONDARY FIGURE, not the record: the figure of record is bench_package_read, libzip in the\n"
              "same process. Python's result swings with the state of Python's own heap.")
        print("Anchor: Python %s zipfile, a SEPARATE PROGRAM (this script); %d interleaved batches of %.1f s."
              % (sys.version.split()[0], args.runs, args.seconds))
        print("Ours converts the grids to floats as well; a new buffer per member on both sides, ours with\n"
              "the program's heap policy.\n")
        print("%-28s %10s %16s %10s %16s %7s" % ("work (ms per run)", "anchor", "anchor min-max", "ours",
                                               "ours min-max", "ratio"))
        for i, label in enumerate(["open + read every grid, real", "open + read every grid, CPU"]):
            a = [r[i] for r in python]
            o = [r[i] for r in ours]
            print("%-28s %10.2f %16s %10.2f %16s %7.2f" % (
                label, statistics.median(a), "%.2f-%.2f" % (min(a), max(a)),
                statistics.median(o), "%.2f-%.2f" % (min(o), max(o)), statistics.median(o) / statistics.median(a)))
        print("ratio = ours median / anchor median (below 1: ours is faster); CPU: the process's CPU time\n"
              "(Python's process_time, the benchmark thread's CPU time for ours).")


if __name__ == "__main__":
    main()

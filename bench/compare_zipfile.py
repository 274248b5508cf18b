#!/usr/bin/env python3
"""Times the package reader against Python's zipfile on the same file.

Writes a large sample package with tools/sk_sample_data.py (0.05 degree grid
of New Zealand: three variables, thirty months), runs bench_package_read on it,
then reads the same members (Info.xml, every lats.dat, lons.dat and NN.dat)
with zipfile, and prints both times per open-and-read-all.

    python3 bench/compare_zipfile.py [--build build] [--res 0.05]
"""

import argparse
import json
import os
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


def time_python(path, min_seconds=2.0):
    runs = 0
    start = time.perf_counter()
    while True:
        python_read_all(path)
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= min_seconds and runs >= 5:
            return elapsed / runs * 1000.0, runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--res", default="0.05")
    args = parser.parse_args()
    exe = os.path.join(args.build, "bin", "bench_package_read")
    if not os.path.exists(exe):
        sys.exit("build bench_package_read first: %s is missing" % exe)
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "sk_sample_data.py"),
                        "--out", tmp, "--res", args.res, "--only-forecast"], check=True)
        package = os.path.join(tmp, "forecasts", "NZ_E2.201311.skpkg")
        env = dict(os.environ, SK_BENCH_PACKAGE=package, QT_QPA_PLATFORM="offscreen")
        out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=2"],
                             env=env, check=True, capture_output=True, text=True).stdout
        bench = json.loads(out)["benchmarks"][0]
        ours = bench["real_time"]
        unit = bench["time_unit"]
        ours_ms = ours * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}[unit]
        py_ms, runs = time_python(package)
        with zipfile.ZipFile(package) as z:
            members = len(z.infolist())
            raw = sum(i.file_size for i in z.infolist())
        print("package: %s (%d bytes on disk, %d members, %d bytes unpacked)"
              % (os.path.basename(package), os.path.getsize(package), members, raw))
        print("skykit TSkyrandelPackage open + read every grid: %8.2f ms  (%d iterations)"
              % (ours_ms, bench["iterations"]))
        print("python3 zipfile open + read the same members:    %8.2f ms  (%d runs)" % (py_ms, runs))
        print("ratio python / skykit: %.2f" % (py_ms / ours_ms))


if __name__ == "__main__":
    main()

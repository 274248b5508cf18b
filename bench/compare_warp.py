#!/usr/bin/python3
"""Times the grid-to-image regridding against GDAL's bilinear warp.

Makes two grids (New Zealand at 0.5 degrees, the globe at 0.25 degrees, a
smooth field with scattered -9999 cells), writes them as raw floats, runs
bench_interpolate on them, then warps the same grids with GDAL's Python
binding in this process to the same output size and bounds (bilinear, -9999
as no data on both sides), and prints both times and their ratio.

    /usr/bin/python3 bench/compare_warp.py [--build build] [--seconds 2]

Needs python3-gdal (tools/setup-debian.sh installs it).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from osgeo import gdal, osr

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

GRIDS = {
    # name: (first latitude, first longitude, step, latitudes, longitudes)
    "nz": (-48.0, 166.0, 0.5, 29, 27),
    "global": (-89.875, 0.125, 0.25, 720, 1440),
}
BENCH_NAMES = {
    "nz": "BM_InterpolateNewZealandHalfDegree",
    "global": "BM_InterpolateGlobalQuarterDegree",
}


def make_grid(lat0, lon0, step, nlat, nlon):
    lats = (lat0 + step * np.arange(nlat)).astype(np.float32)
    lons = (lon0 + step * np.arange(nlon)).astype(np.float32)
    i = np.arange(nlat)[:, None]
    j = np.arange(nlon)[None, :]
    field = 15 + 10 * np.sin(lats.astype(np.float64)[:, None] * 0.1) * np.cos(lons.astype(np.float64)[None, :] * 0.05)
    data = np.where((i * 7 + j * 3) % 11 == 0, -9999.0, field).astype(np.float32)
    return lats, lons, data


def gdal_source(lats, lons, data, step):
    """A north-up in-memory dataset of the grid, cell centres at the coordinates."""
    ds = gdal.GetDriverByName("MEM").Create("", len(lons), len(lats), 1, gdal.GDT_Float32)
    ds.SetGeoTransform((float(lons[0]) - step / 2, step, 0.0, float(lats[-1]) + step / 2, 0.0, -step))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    ds.SetProjection(srs.ExportToWkt())
    band = ds.GetRasterBand(1)
    band.SetNoDataValue(-9999.0)
    band.WriteArray(data[::-1, :])
    return ds


def time_gdal(src, counters, seconds):
    options = gdal.WarpOptions(
        format="MEM",
        width=int(counters["cols"]),
        height=int(counters["rows"]),
        outputBounds=(counters["west"], counters["south"], counters["east"], counters["north"]),
        resampleAlg="bilinear",
        srcNodata=-9999.0,
        dstNodata=-9999.0,
    )
    gdal.Warp("", src, options=options)  # warm up
    runs = []
    start = time.perf_counter()
    while time.perf_counter() - start < seconds or len(runs) < 5:
        t0 = time.perf_counter()
        out = gdal.Warp("", src, options=options)
        runs.append((time.perf_counter() - t0) * 1000.0)
        out = None
    return statistics.median(runs), len(runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--seconds", type=float, default=2.0)
    args = parser.parse_args()
    gdal.UseExceptions()

    with tempfile.TemporaryDirectory() as folder:
        grids = {}
        for name, spec in GRIDS.items():
            lats, lons, data = make_grid(*spec)
            grids[name] = (lats, lons, data, spec[2])
            lats.tofile(os.path.join(folder, name + "_lats.f32"))
            lons.tofile(os.path.join(folder, name + "_lons.f32"))
            data.tofile(os.path.join(folder, name + "_data.f32"))

        bench = os.path.join(args.build, "bin", "bench_interpolate")
        env = dict(os.environ, INTERP_BENCH_DIR=folder)
        out = subprocess.run(
            [bench, "--benchmark_format=json", "--benchmark_min_time=%g" % args.seconds,
             "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
            env=env, check=True, capture_output=True, text=True).stdout
        results = {b["run_name"]: b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}

        print("%-8s %12s %14s %14s %8s" % ("grid", "output", "ours (ms)", "GDAL (ms)", "ratio"))
        for name, (lats, lons, data, step) in grids.items():
            ours = results[BENCH_NAMES[name]]
            ours_ms = ours["real_time"]  # kMillisecond
            src = gdal_source(lats, lons, data, step)
            gdal_ms, runs = time_gdal(src, ours, args.seconds)
            size = "%dx%d" % (int(ours["cols"]), int(ours["rows"]))
            print("%-8s %12s %14.3f %14.3f %7.1fx" % (name, size, ours_ms, gdal_ms, gdal_ms / ours_ms))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Times a fresh program to its first shown window, and its peak memory.

Each run starts the program in a new process on an X server (the DISPLAY
given, e.g. by xvfb-run; no window manager) and waits for the X server to
report the program's first top-level window mapped (MapNotify on the root
window). The time is from just before the process is started to that
event; the peak memory is the process's VmHWM (peak resident set) read
when the window is mapped and again after --settle seconds of running
("before a package is opened": nothing is opened).

Anchor: bench_qt_window, a separate program that shows an empty Qt Widgets
window of the same size and title (the floor Qt and the X connection set),
run in the same way. Runs are interleaved (anchor, ours, anchor, ours ...)
after one warm-up pair (which fills the page cache and the font cache); the
median, min and max of each side and the ratio of the medians are printed.

    xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/startup.py [--build build] [--runs 9]
        [--before OTHER_BUILD]

By default the start is the usual one: the per-user settings say that the
Getting Started slides were shown. With --first-run every run starts with
no per-user folder, as the user's very first start, and the slides open
250 ms after the start (inside the settle time).

With --before, another build's program (e.g. of an earlier commit) runs as
a third side in the same interleaving, and its figures are printed beside.

--places FILE puts FILE in the per-user folder as the places file the start
reads (MyPlaces.xml), and --config FILE replaces the usual settings file
(config.xml) with FILE: what a user's own files cost at every start. The
resident memory (VmRSS) after the settle is printed too: what the program
keeps for the session.

Only the Python standard library (and libX11 through ctypes) is used.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


class MapWatcher:
    """Reports top-level windows mapped on the display, as they are mapped."""

    def __init__(self):
        name = ctypes.util.find_library("X11")
        if not name:
            sys.exit("libX11 is missing")
        self.x = ctypes.CDLL(name)
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display %r (run under xvfb-run)" % os.environ.get("DISPLAY"))
        self.x.XSelectInput(self.display, self.x.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)
        self.fd = self.x.XConnectionNumber(self.display)

    def drain(self):
        event = XEvent()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_map(self, deadline):
        """The time a top-level, non-override-redirect window was mapped, or None."""
        event = XEvent()
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect:
                    return time.perf_counter()
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)


def peak_kb(pid, field="VmHWM:"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


USER_FOLDER = ("data", "Trevalonics", "Skyrandel Viewer")
USUAL_CONFIG = """<?xml version="1.0"?>
<config>
  <shownGettingStarted>True</shownGettingStarted>
  <clearCacheOnStartup>False</clearCacheOnStartup>
</config>
"""


def prepare_home(home, first_run, files=None):
    folder = os.path.join(home, *USER_FOLDER)
    shutil.rmtree(os.path.join(home, USER_FOLDER[0]), ignore_errors=True)
    if not first_run:
        os.makedirs(folder)
        with open(os.path.join(folder, "config.xml"), "w") as f:
            f.write(USUAL_CONFIG)
    for name, source in (files or {}).items():
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(source, os.path.join(folder, name))


def run_once(watcher, argv, env, settle, first_run=False, files=None):
    prepare_home(env["HOME"], first_run, files)
    watcher.drain()
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        mapped = watcher.wait_for_map(t0 + 20.0)
        if mapped is None:
            proc.kill()
            err = proc.communicate()[1].decode(errors="replace")
            sys.exit("%s showed no window within 20 s:\n%s" % (argv[0], err))
        at_map = peak_kb(proc.pid)
        time.sleep(settle)
        settled = peak_kb(proc.pid)
        resident = peak_kb(proc.pid, "VmRSS:")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return (mapped - t0) * 1000.0, at_map / 1024.0, settled / 1024.0, resident / 1024.0


def spread(values):
    return "%.1f-%.1f" % (min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=9)
    # The program's update check starts 1.5 s after the window and is its
    # first request (it loads the web transfer library); the default settle
    # takes it in, so the second figure is the peak before a package is
    # opened, not just before the first request.
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds the program runs after its window is shown before the peak is read again")
    parser.add_argument("--first-run", action="store_true",
                        help="no per-user folder at each start (the Getting Started slides open)")
    parser.add_argument("--before", help="another build folder whose program runs interleaved as \"before\"")
    parser.add_argument("--places", help="a places file the start reads (put in the per-user folder)")
    parser.add_argument("--config", help="a settings file read at start instead of the usual one")
    args = parser.parse_args()
    files = {}
    if args.places:
        files["MyPlaces.xml"] = args.places
    if args.config:
        files["config.xml"] = args.config
    if args.runs < 5:
        sys.exit("at least 5 runs")
    ours = os.path.join(args.build, "bin", "forecastdesk")
    anchor = os.path.join(args.build, "bin", "bench_qt_window")
    before = os.path.join(args.before, "bin", "forecastdesk") if args.before else None
    for exe in filter(None, (ours, anchor, before)):
        if not os.path.exists(exe):
            sys.exit("build %s first" % exe)

    home = tempfile.mkdtemp(prefix="startup-bench-")
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), QT_QPA_PLATFORM="xcb")
        env.pop("QT_SCALE_FACTOR", None)
        # The demo's settings point the update check at a loopback port with
        # nothing behind it, so no run waits on the network.
        settings = os.path.join(home, "install.xml")
        with open(os.path.join(ROOT, "tools", "demo-install.xml")) as f:
            text = f.read().replace("http://127.0.0.1:8765", "http://127.0.0.1:9")
        with open(settings, "w") as f:
            f.write(text)
        sides = [("anchor", [anchor]), ("ours", [ours, "-install-settings", settings])]
        if before:
            sides.append(("before", [before, "-install-settings", settings]))
        watcher = MapWatcher()
        for _, argv in sides:  # warm-up pair
            run_once(watcher, argv, env, 0.2, args.first_run, files)
        results = {name: [] for name, _ in sides}
        for _ in range(args.runs):
            for name, argv in sides:
                results[name].append(run_once(watcher, argv, env, args.settle, args.first_run, files))
    finally:
        shutil.rmtree(home, ignore_errors=True)

    print("Start to the first mapped window under %s, %d interleaved runs (anchor, ours, ...) after a warm-up pair."
          % (os.environ.get("DISPLAY"), args.runs))
    print("Anchor: bench_qt_window, a SEPARATE PROGRAM showing an empty Qt window of the same size.")
    print("Memory: peak resident set (VmHWM) at the map and after %.1f s (no package opened; the update check,"
          " 1.5 s after the window, has run by then unless the settle is shorter).\n" % args.settle)
    print("Start: %s.\n" % ("the very first (no per-user folder; Getting Started opens)" if args.first_run
                             else "the usual one (Getting Started already shown)"))
    head = "%-26s %10s %14s %10s %14s %7s" % ("figure", "anchor", "anchor min-max", "ours", "ours min-max", "ratio")
    if before:
        head += " %10s %14s %7s" % ("before", "before min-max", "ratio")
    print(head)
    if files:
        print("Per-user files: %s.\n" % ", ".join("%s from %s (%d bytes)" % (n, p, os.path.getsize(p))
                                                  for n, p in files.items()))
    for i, label in enumerate(["start to shown window, ms", "peak at shown window, MB", "peak after settle, MB",
                               "resident after settle, MB"]):
        a = [r[i] for r in results["anchor"]]
        line = "%-26s %10.1f %14s" % (label, statistics.median(a), spread(a))
        for name in ["ours", "before"] if before else ["ours"]:
            o = [r[i] for r in results[name]]
            line += " %10.1f %14s %7.2f" % (statistics.median(o), spread(o), statistics.median(o) / statistics.median(a))
        print(line)
    print("\nratio = median / anchor median.")
    return 0


if __name__ == "__main__":
    sys.exit(main())

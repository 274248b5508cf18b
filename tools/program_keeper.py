#!/usr/bin/env python3
"""Runs the program and returns when it has ended, and with it the program it
started again in its place.

    program_keeper.py PROGRAM [ARGUMENT...]

The viewer restarts itself (Menu, Clear Cache) as a detached process, so the
program started here may end while the user goes on in its successor. The
keeper is a child subreaper: every process the program leaves behind becomes
its child. Of those it waits only for the ones that run PROGRAM's own
executable (the successor, and a successor's successor); anything else the
program started detached (a browser opened from a link) is neither waited for
nor signalled, and goes on after the keeper has returned.

SIGINT or SIGTERM (Ctrl+C, a stop of the demo script) sends SIGTERM to the
program and its successors only; the keeper then returns once they have
ended. The exit status is the first program's (128 + the signal's number when
a signal ended it).
"""

import ctypes
import os
import signal
import sys

PR_SET_CHILD_SUBREAPER = 36
# The processes left behind are looked at whenever a child ends, and at least
# this often: a child the program forked counts as the program until it has
# started its own executable, which no child's end may announce.
RESCAN_SECONDS = 1.0


def executable_of(pid):
    """The file pid runs; None for a process that has ended (a zombie
    included) or cannot be read."""
    try:
        link = os.readlink("/proc/%d/exe" % pid)
    except OSError:
        return None
    # A program file replaced by a rebuild while it runs.
    suffix = " (deleted)"
    return link[:-len(suffix)] if link.endswith(suffix) else link


def adopted():
    """The processes whose parent is this keeper."""
    me = str(os.getpid())
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    # The parent follows the command in parentheses.
                    if f.read().rsplit(")", 1)[1].split()[1] == me:
                        pids.append(int(entry))
            except (OSError, IndexError):
                pass
    return pids


class Keeper:
    def __init__(self, arguments):
        self.arguments = arguments
        self.program = os.path.realpath(arguments[0])
        self.first = None
        self.first_running = False
        self.status = 0

    def programs(self):
        """The first program while it runs, and every adopted process that
        runs the program's executable. A child forked by the program that has
        not yet started its own executable counts until it has."""
        pids = [pid for pid in adopted() if executable_of(pid) == self.program]
        if self.first_running and self.first not in pids:
            pids.append(self.first)
        return pids

    def stop(self, signum, frame):
        for pid in self.programs():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def reap(self):
        """Collects every child that has ended, noting the first's status."""
        while True:
            try:
                pid, code = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            if pid == self.first:
                self.first_running = False
                self.status = os.waitstatus_to_exitcode(code)

    def run(self):
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            sys.exit("Cannot keep the restarted program: prctl: " + os.strerror(ctypes.get_errno()))
        signal.signal(signal.SIGINT, self.stop)
        signal.signal(signal.SIGTERM, self.stop)
        # A child's end is waited for with sigtimedwait: SIGCHLD stays pending.
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGCHLD})
        self.first = os.fork()
        if self.first == 0:
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGCHLD})
            try:
                os.execv(self.arguments[0], self.arguments)
            except OSError as error:
                print("Cannot start %s: %s" % (self.arguments[0], error.strerror), file=sys.stderr)
            os._exit(127)
        self.first_running = True
        while True:
            self.reap()
            if not self.programs():
                break
            signal.sigtimedwait({signal.SIGCHLD}, RESCAN_SECONDS)
        return self.status if self.status >= 0 else 128 - self.status


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: program_keeper.py PROGRAM [ARGUMENT...]")
    return Keeper(argv[1:]).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv))

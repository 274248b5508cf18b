#!/usr/bin/env python3
"""Tests of tools/program_keeper.py, the keeper of the demo's program.

The stand-ins are small programs compiled here (with $CXX, else c++): the
keeper tells the program and its successor from other processes by their
executable, so the stand-ins must be programs of their own, not scripts run by
one interpreter. They start processes detached the way the viewer does
(QProcess::startDetached: a new session, a double fork, returning once the
new program runs):

  program detach DIR BROWSER   starts BROWSER detached and ends
  program restart DIR          starts itself again detached and ends with 3;
                               the successor waits for DIR/release
  program stay DIR BROWSER     starts BROWSER and a successor, then waits
  browser DIR                  writes its pid, records a signal that reaches
                               it in DIR/browser-signalled, then waits

Each test waits for the very events it checks (files the stand-ins write, a
process gone); the time limits only end a test whose keeper hangs.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
KEEPER = os.environ.get("KEEPER", os.path.join(HERE, "..", "program_keeper.py"))
LIMIT = 60.0  # seconds: only a hanging keeper comes near it

STANDIN = r"""
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static std::string Dir;

static void WriteFile(const std::string& Name, const std::string& Text)
{
    const std::string Tmp = Dir + "/." + Name;
    FILE* F = fopen(Tmp.c_str(), "w");
    if (!F || fputs(Text.c_str(), F) < 0 || fclose(F) != 0)
        _exit(90);
    if (rename(Tmp.c_str(), (Dir + "/" + Name).c_str()) != 0)
        _exit(91);
}

// As QProcess::startDetached: a new session, a double fork, back once the
// program runs.
static void StartDetached(char* const Argv[])
{
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        _exit(92);
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        setsid();
        if (fork() == 0) {
            execv(Argv[0], Argv);
            _exit(93);
        }
        _exit(0);
    }
    close(Pipe[1]);
    char Byte;
    while (read(Pipe[0], &Byte, 1) > 0) {
    }
    close(Pipe[0]);
    waitpid(Child, nullptr, 0);
}

static void Recorded(int Signal)
{
    const std::string Name = Dir + "/browser-signalled";
    const int F = open(Name.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    char Text[16];
    const int N = snprintf(Text, sizeof Text, "%d\n", Signal);
    if (F >= 0) {
        (void)!write(F, Text, N);
        close(F);
    }
    _exit(1);
}

int main(int Argc, char** Argv)
{
    if (Argc < 3)
        return 99;
    const std::string Mode = Argv[1];
    Dir = Argv[2];
    char Self[4096];
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0)
        return 98;
    Self[Length] = 0;
    if (Mode == "browser") {
        for (int Signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            signal(Signal, Recorded);
        WriteFile("browser-pid", std::to_string(getpid()));
        for (;;)
            pause();
    }
    if (Mode == "successor") {
        WriteFile("successor-pid", std::to_string(getpid()));
        // Blocks until the test opens the pipe for writing.
        const int F = open((Dir + "/release").c_str(), O_RDONLY);
        if (F < 0)
            return 97;
        close(F);
        WriteFile("successor-parent", std::to_string(getppid()));
        return 0;
    }
    WriteFile("first-pid", std::to_string(getpid()));
    if (Mode == "detach" || Mode == "stay") {
        char* Browser[] = {Argv[3], const_cast<char*>("browser"), Argv[2], nullptr};
        StartDetached(Browser);
    }
    if (Mode == "restart" || Mode == "stay") {
        char* Successor[] = {Self, const_cast<char*>("successor"), Argv[2], nullptr};
        StartDetached(Successor);
    }
    if (Mode == "stay") {
        WriteFile("first-ready", "1");
        for (;;)
            pause();
    }
    return Mode == "restart" ? 3 : 0;
}
"""


def alive(pid):
    """Whether pid runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class KeeperTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.mkdtemp(prefix="keeper-standins-")
        source = os.path.join(cls.build, "standin.cpp")
        with open(source, "w") as f:
            f.write(STANDIN)
        cls.program = os.path.join(cls.build, "program")
        compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
        subprocess.run([compiler, "-std=c++17", "-O1", "-o", cls.program, source], check=True)
        # The browser is another program: a copy under another name.
        cls.browser = os.path.join(cls.build, "browser")
        shutil.copy2(cls.program, cls.browser)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.build, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="keeper-run-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.keeper = None

    def tearDown(self):
        # Nothing a test started outlives it.
        for name in ("browser-pid", "successor-pid", "first-pid"):
            pid = self.read_pid(name, wait=False)
            if pid and alive(pid):
                os.kill(pid, signal.SIGKILL)
        if self.keeper and self.keeper.poll() is None:
            self.keeper.kill()
            self.keeper.wait()

    def start_keeper(self, *arguments):
        self.keeper = subprocess.Popen(
            [sys.executable, KEEPER, self.program] + list(arguments),
            start_new_session=True)  # its own process group, as at a terminal
        return self.keeper

    def path(self, name):
        return os.path.join(self.dir, name)

    def wait_for_file(self, name):
        deadline = time.monotonic() + LIMIT
        while not os.path.exists(self.path(name)):
            self.assertLess(time.monotonic(), deadline, "no " + name)
            time.sleep(0.01)

    def read_pid(self, name, wait=True):
        if wait:
            self.wait_for_file(name)
        elif not os.path.exists(self.path(name)):
            return None
        with open(self.path(name)) as f:
            return int(f.read())

    def wait_gone(self, pid):
        deadline = time.monotonic() + LIMIT
        while alive(pid):
            self.assertLess(time.monotonic(), deadline, "process %d still runs" % pid)
            time.sleep(0.01)

    def assert_browser_untouched(self):
        browser = self.read_pid("browser-pid")
        self.assertTrue(alive(browser), "the detached browser has ended")
        self.assertFalse(os.path.exists(self.path("browser-signalled")),
                         "the detached browser was signalled")

    def test_a_detached_browser_is_not_waited_for(self):
        # The browser runs until the test ends it: the keeper returns only
        # if it does not wait for it.
        keeper = self.start_keeper("detach", self.dir, self.browser)
        self.assertEqual(keeper.wait(timeout=LIMIT), 0)
        self.assert_browser_untouched()

    def test_the_program_started_again_is_waited_for(self):
        os.mkfifo(self.path("release"))
        keeper = self.start_keeper("restart", self.dir)
        successor = self.read_pid("successor-pid")
        self.wait_gone(self.read_pid("first-pid"))
        with open(self.path("release"), "w"):
            pass
        self.assertEqual(keeper.wait(timeout=LIMIT), 3, "the first program's status")
        self.assertFalse(alive(successor))
        # The successor ended while the keeper still ran: it was still the
        # successor's parent then.
        with open(self.path("successor-parent")) as f:
            self.assertEqual(int(f.read()), keeper.pid)

    def test_ctrl_c_ends_the_program_and_its_successor_only(self):
        os.mkfifo(self.path("release"))
        keeper = self.start_keeper("stay", self.dir, self.browser)
        self.wait_for_file("first-ready")
        successor = self.read_pid("successor-pid")
        self.read_pid("browser-pid")
        # Ctrl+C at a terminal: SIGINT to the foreground process group, which
        # the detached processes have left.
        os.killpg(keeper.pid, signal.SIGINT)
        self.assertEqual(keeper.wait(timeout=LIMIT), 128 + signal.SIGINT)
        self.assertFalse(alive(successor))
        self.assert_browser_untouched()


if __name__ == "__main__":
    unittest.main(verbosity=2)

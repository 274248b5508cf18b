#!/usr/bin/env python3
"""Tests of .ci/run's choice of the slower phases.

The script runs in a copy of the tree where the test command, the format
check, the sanitizer and the fuzz scripts are stand-ins that record what
ran; the test command's stand-in takes the time the case gives it, and the
phase costs are small enough for a budget of one minute.
"""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
LIMIT = 120.0  # seconds: only a hanging script comes near it

# phase, CPU seconds, serial seconds: with one job the estimates are 3 s for
# the tests, 23 s for asan, 5 s for tsan and 2 s for fuzz on a quiet machine.
COSTS = """tests 0 3
asan  0 20
tsan  0 4
fuzz  0 2
"""


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class CiRunTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ci-run-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.mkdir(os.path.join(self.root, ".ci"))
        shutil.copy2(os.path.join(SOURCE, ".ci", "run"), os.path.join(self.root, ".ci"))
        write(os.path.join(self.root, ".ci", "phase-costs"), COSTS)
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        self.record = os.path.join(self.root, "ran")
        write(os.path.join(tools, "run-tests.sh"), 'sleep "$STANDIN_TEST_SECONDS"\n')
        write(os.path.join(tools, "check-format.sh"), "exit 0\n")
        write(os.path.join(tools, "run-sanitizers.sh"), 'echo "$1" >>"$STANDIN_RECORD"\n')
        write(os.path.join(tools, "run-fuzzers.sh"), 'echo fuzz >>"$STANDIN_RECORD"\n')

    def run_ci(self, test_seconds):
        env = dict(os.environ, CI_BUDGET_MINUTES="1", JOBS="1",
                   STANDIN_TEST_SECONDS=str(test_seconds), STANDIN_RECORD=self.record)
        done = subprocess.run(["bash", os.path.join(self.root, ".ci", "run")], env=env,
                              timeout=LIMIT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stdout)
        ran = []
        if os.path.exists(self.record):
            with open(self.record) as f:
                ran = f.read().split()
        return ran, done.stdout

    def test_a_phase_that_a_slow_test_phase_says_would_overrun_is_skipped(self):
        cases = [
            # On a quiet machine the tests take no longer than their estimate,
            # and every phase fits the minute.
            ("quiet", 0, ["asan", "tsan", "fuzz"]),
            # Three times slower than estimated: asan's 23 s become 69 s, more
            # than the 51 s left; tsan's and fuzz's scaled estimates still fit.
            ("three times slower", 9, ["tsan", "fuzz"]),
        ]
        for name, seconds, expected in cases:
            with self.subTest(name):
                if os.path.exists(self.record):
                    os.remove(self.record)
                ran, output = self.run_ci(seconds)
                self.assertEqual(ran, expected, output)
                if "asan" not in expected:
                    self.assertIn("== CI phase asan skipped", output)


if __name__ == "__main__":
    unittest.main(verbosity=2)

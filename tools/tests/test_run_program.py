#!/usr/bin/env python3
"""Tests of tools/run-program.sh, the README's run command.

The script runs in a copy of the tools folder where the set-up, the build,
the demo service and the program keeper are stand-ins: the set-up and cmake
do nothing, the service answers every request, and the keeper writes the
installation settings file it was given (as the program reads it) and ends
as the stand-in program would, started or refused.
"""

import os
import shutil
import socket
import stat
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..")
LIMIT = 120.0  # seconds: only a hanging script comes near it

SERVICE = r"""
import http.server, sys
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b"1")
    def log_message(self, *args):
        pass
http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Answer).serve_forever()
"""

# The program keeper's stand-in: records the settings file the program was
# given, then runs (status 0) or is refused because a copy already runs
# (status 1), as the environment says.
KEEPER = r"""
import os, sys
settings = sys.argv[sys.argv.index("-install-settings") + 1]
with open(os.environ["STANDIN_RECORD"], "w") as f:
    f.write(os.path.abspath(settings))
sys.exit(0 if os.environ["STANDIN_PROGRAM"] == "runs" else 1)
"""


def free_ports(count):
    sockets = [socket.socket() for _ in range(count)]
    try:
        for s in sockets:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def write(path, text, executable=False):
    with open(path, "w") as f:
        f.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class RunProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="run-program-")
        self.addCleanup(shutil.rmtree, self.root, True)
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        for name in ("run-program.sh", "demo-install.xml"):
            shutil.copy2(os.path.join(TOOLS, name), tools)
        write(os.path.join(tools, "setup-debian.sh"), "exit 0\n")
        write(os.path.join(tools, "service.py"), SERVICE)
        write(os.path.join(tools, "demo-service.sh"),
              'cd "$(dirname "$0")"\nexec python3 service.py "$1"\n')
        write(os.path.join(tools, "program_keeper.py"), KEEPER)
        self.bin = os.path.join(self.root, "bin")
        os.mkdir(self.bin)
        write(os.path.join(self.bin, "cmake"), "#!/bin/sh\nexit 0\n", executable=True)

    def start(self, port, program):
        """Runs the script on port; returns its status and the settings file
        the program was given."""
        record = os.path.join(self.root, "given-%d" % port)
        env = dict(os.environ,
                   PATH=self.bin + os.pathsep + os.environ.get("PATH", ""),
                   FORECASTDESK_DEMO_PORT=str(port),
                   STANDIN_RECORD=record,
                   STANDIN_PROGRAM=program)
        done = subprocess.run(["bash", os.path.join(self.root, "tools", "run-program.sh")],
                              env=env, timeout=LIMIT, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        with open(record) as f:
            return done.returncode, f.read()

    def test_a_refused_second_start_leaves_the_running_programs_settings(self):
        first_port, second_port = free_ports(2)
        status, first_settings = self.start(first_port, "runs")
        self.assertEqual(status, 0)
        status, _ = self.start(second_port, "refused")
        self.assertNotEqual(status, 0)
        # The first program reads its file again when Clear Cache restarts it.
        with open(first_settings) as f:
            text = f.read()
        self.assertIn("<serviceBaseUrl>http://127.0.0.1:%d</serviceBaseUrl>" % first_port, text)


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""x_display.sh, the tests' own X server: started, it names a display that
takes X clients and outlives the script; stopped, it is gone; a server that
gives no display in time is stopped too, and one that fails is said to."""

import os
import socket
import subprocess
import tempfile
import time
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x_display.sh")
# A stand-in for Xvfb that takes no display and lives on; its process id
# goes to the file named in STAND_IN_PID.
HUNG = '#!/bin/sh\necho "$$" >"$STAND_IN_PID"\nwhile :; do sleep 1; done\n'
FAILING = '#!/bin/sh\necho "cannot open the screen" >&2\nexit 1\n'


def alive(pid):
    # A process that ended but is not yet reaped still counts as gone.
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stream:
            return stream.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class XDisplay(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.dir = os.path.join(self.folder.name, "x")

    def run_script(self, command, path=None):
        env = dict(os.environ)
        if path:
            env["PATH"] = path + os.pathsep + env["PATH"]
            env["STAND_IN_PID"] = os.path.join(self.folder.name, "stand-in.pid")
        return subprocess.run(
            [SCRIPT, command, self.dir],
            env=env,
            capture_output=True,
            text=True,
            timeout=60,
            check=False,
        )

    def stand_in(self, text):
        bin_dir = os.path.join(self.folder.name, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        path = os.path.join(bin_dir, "Xvfb")
        with open(path, "w", encoding="ascii") as stream:
            stream.write(text)
        os.chmod(path, 0o755)
        return bin_dir

    def test_started_server_takes_clients_and_stops(self):
        started = self.run_script("start")
        self.addCleanup(self.run_script, "stop")
        self.assertEqual(started.returncode, 0, started.stderr)
        with open(os.path.join(self.dir, "display"), encoding="ascii") as stream:
            display = stream.read()
        self.assertRegex(display, r"^:[0-9]+\n$")
        with open(os.path.join(self.dir, "pid"), encoding="ascii") as stream:
            pid = int(stream.read())
        # The script has ended; the server it started still serves.
        client = socket.socket(socket.AF_UNIX)
        client.connect(f"/tmp/.X11-unix/X{display.strip()[1:]}")
        client.close()
        stopped = self.run_script("stop")
        self.assertEqual(stopped.returncode, 0, stopped.stderr)
        self.assertFalse(alive(pid), "the server runs on after stop")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_server_without_a_display_in_time_is_stopped(self):
        started = self.run_script("start", self.stand_in(HUNG))
        self.assertEqual(started.returncode, 1)
        self.assertIn("x_display: Xvfb gave no display within 10 s", started.stderr)
        with open(os.path.join(self.folder.name, "stand-in.pid"), encoding="ascii") as stream:
            pid = int(stream.read())
        deadline = time.monotonic() + 10
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(alive(pid), "the server that gave no display runs on")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_failing_server_says_why(self):
        started = self.run_script("start", self.stand_in(FAILING))
        self.assertEqual(started.returncode, 1)
        self.assertIn("cannot open the screen", started.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_stop_without_a_server_and_wrong_use(self):
        self.assertEqual(self.run_script("stop").returncode, 0)
        wrong = subprocess.run([SCRIPT, "begin", self.dir], capture_output=True, check=False)
        self.assertEqual(wrong.returncode, 2)


if __name__ == "__main__":
    unittest.main()

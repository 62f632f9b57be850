"""x_display.sh, the tests' own X server: started, it names a display that
takes X clients and outlives the script and its process group; stopped, it
is gone; a server that gives no display in time is stopped too, even one
that ignores SIGTERM, and one that fails is said to, at once. Whatever
ends the process that started it, the server and its watcher end too."""

import os
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from dplaunch_tools.processes import alive, group_members

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x_display.sh")
# A stand-in for Xvfb that takes no display and lives on; its process id
# goes to the file named in STAND_IN_PID.
HUNG = '#!/bin/sh\ntrap "" TERM\necho "$$" >"$STAND_IN_PID"\nwhile :; do sleep 1; done\n'
FAILING = '#!/bin/sh\necho "cannot open the screen" >&2\nexit 1\n'


# One that gives a display, as Xvfb does, then ignores SIGTERM.
HUNG_DISPLAY = '#!/bin/sh\ntrap "" TERM\necho 99 >&3\nexec 3>&-\nwhile :; do sleep 1; done\n'


# A sleep that counts its calls in the file named in SLEEP_COUNT.
COUNTING_SLEEP = '#!/bin/sh\necho . >>"$SLEEP_COUNT"\nexec /bin/sleep "$@"\n'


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

    def read_pid(self, name):
        with open(os.path.join(self.dir, name), encoding="ascii") as stream:
            return int(stream.read())

    def wait_gone(self, pid, what, seconds=20):
        deadline = time.monotonic() + seconds
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(alive(pid), what)

    def stand_in(self, text):
        bin_dir = os.path.join(self.folder.name, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        path = os.path.join(bin_dir, "Xvfb")
        with open(path, "w", encoding="ascii") as stream:
            stream.write(text)
        os.chmod(path, 0o755)
        return bin_dir

    def test_started_server_takes_clients_and_stops(self):
        # In a process group of its own, which is ended once the script
        # has, as CTest may end a test's group: the server runs on.
        script = subprocess.Popen(
            [SCRIPT, "start", self.dir],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            start_new_session=True,
        )
        _, errors = script.communicate(timeout=60)
        self.addCleanup(self.run_script, "stop")
        self.assertEqual(script.returncode, 0, errors)
        with open(os.path.join(self.dir, "display"), encoding="ascii") as stream:
            display = stream.read()
        self.assertRegex(display, r"^:[0-9]+\n$")
        pid = self.read_pid("pid")
        watcher = self.read_pid("watcher")
        # Until the group has no process left, which a server in it would
        # take with it.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.killpg(script.pid, signal.SIGKILL)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        # The script has ended, and its group; the server it started still
        # serves.
        client = socket.socket(socket.AF_UNIX)
        client.connect(f"/tmp/.X11-unix/X{display.strip()[1:]}")
        client.close()
        stopped = self.run_script("stop")
        self.assertEqual(stopped.returncode, 0, stopped.stderr)
        self.assertFalse(alive(pid), "the server runs on after stop")
        self.wait_gone(watcher, "the watcher runs on after stop")
        # And what it waits with: its whole group.
        deadline = time.monotonic() + 20
        while group_members(watcher) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(group_members(watcher), [], "the watcher's group runs on after stop")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_server_ends_with_the_process_that_started_it(self):
        """The process that ran start ends without a stop, as CTest stopped
        by SIGTERM does: the server and its watcher end all the same."""
        for name, text in (("Xvfb", None), ("a server that ignores SIGTERM", HUNG_DISPLAY)):
            with self.subTest(name):
                env = dict(os.environ)
                if text:
                    env["PATH"] = self.stand_in(text) + os.pathsep + env["PATH"]
                # The starter keeps running after the start, as CTest does.
                starter = subprocess.Popen(
                    ["bash", "-c", f'"{SCRIPT}" start "{self.dir}" && exec sleep 300'],
                    env=env,
                    stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL,
                    start_new_session=True,
                )
                self.addCleanup(self.run_script, "stop")
                deadline = time.monotonic() + 20
                while not os.path.exists(os.path.join(self.dir, "display")):
                    self.assertIsNone(starter.poll(), "the start failed")
                    self.assertLess(time.monotonic(), deadline, "no display")
                    time.sleep(0.1)
                pid, watcher = self.read_pid("pid"), self.read_pid("watcher")
                starter.kill()
                starter.wait()
                self.wait_gone(pid, "the server runs on after its starter ended")
                self.wait_gone(watcher, "the watcher runs on after its starter ended")

    def test_server_without_a_display_in_time_is_stopped(self):
        started = self.run_script("start", self.stand_in(HUNG))
        self.assertEqual(started.returncode, 1)
        self.assertIn("x_display: Xvfb gave no display within 10 s", started.stderr)
        with open(os.path.join(self.folder.name, "stand-in.pid"), encoding="ascii") as stream:
            pid = int(stream.read())
        # It ignores SIGTERM.
        self.wait_gone(pid, "the server that gave no display runs on", 10)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_failing_server_says_why(self):
        bin_dir = self.stand_in(FAILING)
        with open(os.path.join(bin_dir, "sleep"), "w", encoding="ascii") as stream:
            stream.write(COUNTING_SLEEP)
        os.chmod(os.path.join(bin_dir, "sleep"), 0o755)
        count = os.path.join(self.folder.name, "sleeps")
        os.environ["SLEEP_COUNT"] = count
        self.addCleanup(os.environ.pop, "SLEEP_COUNT")
        started = self.run_script("start", bin_dir)
        self.assertEqual(started.returncode, 1)
        # It stopped waiting once the server had ended, short of the 100
        # waits of a tenth of a second that it gives a server.
        waits = 0
        if os.path.exists(count):
            with open(count, encoding="ascii") as stream:
                waits = len(stream.read().split())
        self.assertLess(waits, 100, "it waited out the 10 s")
        # Said as soon as it ended, not after the wait for a display.
        self.assertIn(
            "x_display: Xvfb ended without a display: cannot open the screen", started.stderr
        )
        self.assertFalse(os.path.exists(os.path.join(self.dir, "display")))

    def test_stop_without_a_server_and_wrong_use(self):
        self.assertEqual(self.run_script("stop").returncode, 0)
        wrong = subprocess.run([SCRIPT, "begin", self.dir], capture_output=True, check=False)
        self.assertEqual(wrong.returncode, 2)


if __name__ == "__main__":
    unittest.main()

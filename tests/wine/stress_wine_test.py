"""scripts/stress-wine in a tree of its own, whose cmake and wine-tests stand
in for the real ones: it runs the window and console cases of each
launcher on its prefixes, counts the suite runs that failed, and leaves
nothing running and no work folder behind, whether its runs passed or
failed."""

import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from dplaunch_tools.processes import processes_with

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# Records its arguments, a line a run, makes the copy of its prefix and its
# case folder that a suite run of that instance makes, and ends with STATUS.
WINE_TESTS = """#!/bin/sh
echo "$*" >>"$STRESS_RECORD"
while [ $# -gt 0 ]; do
  case $1 in
    --only) only=$2 ;;
    --instance) instance=$2 ;;
  esac
  shift
done
mkdir -p "build/wine/$only-$instance" "build/wine-tests/$only-$instance"
exit "$STRESS_STATUS"
"""


class StressWine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        tree = os.path.join(self.folder, "tree")
        for path in ("scripts/stress-wine", "scripts/lib/usage.sh", "tests/stand-ins/x_display.sh"):
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, path), os.path.join(tree, path))
        self.write(os.path.join(tree, "scripts", "wine-tests"), WINE_TESTS)
        bin_dir = os.path.join(self.folder, "bin")
        os.makedirs(bin_dir)
        self.write(os.path.join(bin_dir, "cmake"), "#!/bin/sh\nexit 0\n")
        self.tree = tree
        self.script = os.path.join(tree, "scripts", "stress-wine")
        self.work = os.path.join(self.folder, "tmp")
        os.makedirs(self.work)
        self.mark = f"DPLAUNCH_STRESS_TEST={os.getpid()}-{id(self)}"
        self.env = {
            **os.environ,
            "PATH": bin_dir + os.pathsep + os.environ["PATH"],
            "TMPDIR": self.work,
            "STRESS_RECORD": os.path.join(self.folder, "record"),
        }
        name, _, value = self.mark.partition("=")
        self.env[name] = value
        self.addCleanup(self.end_what_is_left)

    @staticmethod
    def write(path, text):
        with open(path, "w", encoding="ascii") as stream:
            stream.write(text)
        os.chmod(path, 0o755)

    def end_what_is_left(self):
        for pid in processes_with(self.mark):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def left_running(self):
        """What of the run still runs, once its processes have had a while
        to end."""
        deadline = time.monotonic() + 10
        while processes_with(self.mark) and time.monotonic() < deadline:
            time.sleep(0.1)
        return processes_with(self.mark)

    def test_runs_count_and_leave_nothing(self):
        suites = [
            f"--only {prefix} --group {group} --instance stress-{name}-{group}"
            for name, prefixes in (
                ("default", ("win64", "win32")),
                ("deploy", ("win64", "win32")),
                ("always", ("win64",)),
                ("subfolders", ("win64", "win32")),
            )
            for prefix in prefixes
            for group in ("windows", "consoles")
        ]
        for status, said, exit_status in (
            ("0", "2 runs of the window and console cases, 28 suite runs, 0 failed", 0),
            ("1", "2 runs of the window and console cases, 28 suite runs, 28 failed", 1),
        ):
            with self.subTest(f"suites ending with {status}"):
                if os.path.exists(self.env["STRESS_RECORD"]):
                    os.remove(self.env["STRESS_RECORD"])
                # To a file, not a pipe, which a process left behind would
                # hold open.
                log_path = os.path.join(self.folder, "log")
                with open(log_path, "w+", encoding="utf-8") as log:
                    result = subprocess.run(
                        [self.script, "--runs", "2", "--busy", "2"],
                        env={**self.env, "STRESS_STATUS": status},
                        stdin=subprocess.DEVNULL,
                        stdout=log,
                        stderr=subprocess.STDOUT,
                        timeout=120,
                        check=False,
                    )
                    log.seek(0)
                    said_all = log.read()
                self.assertEqual(result.returncode, exit_status, said_all)
                self.assertEqual(said_all.splitlines()[-1], f"stress-wine: {said}")
                self.assertEqual(self.left_running(), [], "left running")
                self.assertEqual(os.listdir(self.work), [], "work folder left")
                # The suites made their copies, and none is left.
                self.assertTrue(os.path.isdir(os.path.join(self.tree, "build", "wine")))
                copies = glob.glob(os.path.join(self.tree, "build", "wine*", "*-stress-*"))
                self.assertEqual(copies, [], "prefix copies left")
                with open(self.env["STRESS_RECORD"], encoding="ascii") as stream:
                    ran = sorted(line.split(" --stand-ins")[0] for line in stream)
                self.assertEqual(ran, sorted(suites * 2))

    def test_wrong_use(self):
        for arguments in (["--runs"], ["--runs", "0"], ["--busy", "x"], ["--other"]):
            with self.subTest(" ".join(arguments)):
                result = subprocess.run(
                    [self.script, *arguments],
                    env=self.env,
                    capture_output=True,
                    text=True,
                    check=False,
                )
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("usage: scripts/stress-wine"))
        result = subprocess.run(
            [self.script, "--help"], env=self.env, capture_output=True, text=True, check=False
        )
        self.assertEqual((result.returncode, result.stdout[:6]), (0, "usage:"))


if __name__ == "__main__":
    unittest.main()

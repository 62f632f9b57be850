"""The harness's one rerun after Wine's own start failure, proven with
shell commands that stand in for Wine: a run that meets the failure once is
made again and noted; a second failure stands; a client's status of exactly
1359 counts as the failure's sign; any other failure is not run again; each
way of running gives the program a disk file, a pipe or a terminal; and a
run that does not end is stopped in time."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from unittest import mock

from dplaunch_tools.wine import harness

FAULT = "ERROR: CreateProcess(): 0x54F: Internal error.\r\n"
OTHER_FAILURE = "ERROR: CreateProcess(): 0x2: File not found.\r\n"
BANNER = "Running dpinst depending on the underlying platform\r\nWe are on a 64-bit OS.\r\n"
# Says what its standard output is, as the program under test would find.
STANDARD_OUTPUT_KIND = (
    "if [ -t 1 ]; then echo terminal; elif [ -p /dev/stdout ]; then echo pipe; "
    "elif [ -f /dev/stdout ]; then echo file; else echo other; fi"
)


class Suite:
    def __init__(self, folder):
        self.prefix = harness.new_prefix("win64", folder)
        self.traces_dir = os.path.join(folder, "traces")
        self.notes = []

    def note(self, text):
        self.notes.append(text)


def failing_times(count, line=FAULT, result=None):
    """A command that writes LINE (or writes RESULT to result.txt) on its
    first COUNT runs, and a normal line after them."""
    fail = f"printf '{line}'" if result is None else f"echo {result} >result.txt"
    return [
        "sh",
        "-c",
        f"n=$(cat runs 2>/dev/null || echo 0); echo $((n + 1)) >runs; "
        f"if [ $n -lt {count} ]; then {fail}; else echo normal >result.txt; "
        "printf 'normal\\r\\n'; fi",
    ]


class RerunTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.suite = Suite(self.folder)

    def count_runs(self):
        with open(os.path.join(self.folder, "runs"), encoding="ascii") as stream:
            return int(stream.read())

    def test_reruns(self):
        cases = [
            ("a fault once is made again", failing_times(1), (), 2, b"normal\r\n", 1),
            ("a fault twice stands", failing_times(2), (), 2, FAULT.encode(), 1),
            ("no fault, one run", failing_times(0), (), 1, b"normal\r\n", 0),
            (
                "a client's 1359 is the fault's sign",
                failing_times(1, result="errorlevel=1359"),
                ("result.txt",),
                2,
                b"normal\r\n",
                1,
            ),
            (
                "a fault three times is made again once",
                failing_times(3),
                (),
                2,
                FAULT.encode(),
                1,
            ),
            (
                "another failed start is not made again",
                failing_times(1, line=OTHER_FAILURE),
                (),
                1,
                OTHER_FAILURE.encode(),
                0,
            ),
            (
                "a client's 0x54F is the fault's sign",
                failing_times(1, result="status=0x54F"),
                ("result.txt",),
                2,
                b"normal\r\n",
                1,
            ),
            (
                "a client's 13590 is none",
                failing_times(1, result="errorlevel=13590"),
                ("result.txt",),
                1,
                b"",
                0,
            ),
            (
                "a client's 21359 is none",
                failing_times(1, result="errorlevel=21359"),
                ("result.txt",),
                1,
                b"",
                0,
            ),
            (
                "a fault after the start lines, as a launcher writes it, is made again",
                failing_times(1, line=BANNER + FAULT),
                (),
                2,
                b"normal\r\n",
                1,
            ),
            (
                "a client's other status is none",
                failing_times(1, result="errorlevel=1603"),
                ("result.txt",),
                1,
                b"",
                0,
            ),
        ]
        for name, command, results, runs, output, notes in cases:
            with self.subTest(name):
                for leftover in ("runs", "result.txt"):
                    if os.path.exists(os.path.join(self.folder, leftover)):
                        os.remove(os.path.join(self.folder, leftover))
                self.suite.notes = []
                run = harness.start(self.suite, self.folder, command, results=results)
                self.assertEqual(self.count_runs(), runs)
                self.assertEqual(run.output, output)
                self.assertEqual(len(self.suite.notes), notes)
                if notes:
                    self.assertIn(
                        "0x54F" if not results else "result.txt holds", self.suite.notes[0]
                    )
                    self.assertEqual(len(os.listdir(self.suite.traces_dir)), 1)
                    shutil.rmtree(self.suite.traces_dir)

    def test_records_of_an_earlier_try_removed(self):
        """What the first try's tool and parent wrote is gone before the
        second, which writes none: the run has no records."""
        command = [
            "sh",
            "-c",
            "n=$(cat runs 2>/dev/null || echo 0); echo $((n + 1)) >runs; "
            "if [ $n -lt 1 ]; then echo bits=64 >stand-in-record.txt; "
            "echo launcher-status=0x0 >parent-record.txt; echo waited=no >window-record.txt; "
            f"printf '{FAULT}'; fi",
        ]
        run = harness.start(self.suite, self.folder, command)
        self.assertEqual(self.count_runs(), 2)
        self.assertEqual((run.record, run.parent, run.window), (None, None, None))

    def test_ways_of_running(self):
        for how, kind in (("file", b"file"), ("pipe", b"pipe"), ("console", b"terminal")):
            with self.subTest(how):
                run = harness.start(
                    self.suite, self.folder, ["sh", "-c", STANDARD_OUTPUT_KIND], how=how
                )
                # A terminal ends its lines with CR LF.
                self.assertEqual(run.output.replace(b"\r\n", b"\n"), kind + b"\n")
                self.assertEqual(run.status, 0)

    def test_input_held_open(self):
        """Held open, standard input is a pipe that gives neither data nor
        an end; otherwise it is at its end at once."""
        wait_for_input = ["sh", "-c", "read -r line; echo ended $?"]
        run = harness.start(self.suite, self.folder, wait_for_input, hold_input=True, seconds=2)
        self.assertTrue(run.timed_out)
        run = harness.start(self.suite, self.folder, wait_for_input, seconds=2)
        self.assertFalse(run.timed_out)
        self.assertEqual(run.output, b"ended 1\n")

    def test_window_record_read_and_cleared(self):
        write = [
            "sh",
            "-c",
            "[ -e window-record.txt ] && exit 1; printf 'waited=no\\n' >window-record.txt",
        ]
        for _ in range(2):
            run = harness.start(self.suite, self.folder, write)
            self.assertEqual((run.status, run.window), (0, ["waited=no"]))

    def test_time_limit(self):
        with mock.patch.object(harness, "RUN_SECONDS", 1):
            run = harness.start(self.suite, self.folder, ["sh", "-c", "sleep 30"])
        self.assertTrue(run.timed_out)

    def test_stopped_halfway_ends_its_session(self):
        """A run stopped while it waits (Ctrl+C, a signal) takes its whole
        session with it: a program it left in the background, no Wine
        process that wineserver would end, is gone too."""
        child = os.path.join(self.folder, "child")
        command = ["sh", "-c", "sleep 300 & echo $! >child; wait"]
        real = subprocess.Popen.communicate
        calls = []

        def interrupt_once_started(process, *arguments, **options):
            calls.append(process)
            if len(calls) > 1:
                return real(process, *arguments, **options)
            deadline = time.monotonic() + 30
            while not (os.path.exists(child) and os.path.getsize(child) > 0):
                if time.monotonic() > deadline:
                    self.fail("the run's background program never started")
                time.sleep(0.05)
            raise KeyboardInterrupt

        with mock.patch.object(subprocess.Popen, "communicate", interrupt_once_started):
            with self.assertRaises(KeyboardInterrupt):
                harness.start(self.suite, self.folder, command)
        with open(child, encoding="ascii") as stream:
            pid = int(stream.read())
        deadline = time.monotonic() + 30
        while is_running(pid):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                self.fail("the run's background program outlived it")
            time.sleep(0.05)


def is_running(pid):
    """Whether PID is a process that has not ended: a zombie has."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stream:
            return stream.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


if __name__ == "__main__":
    unittest.main()


class PrefixFolders(unittest.TestCase):
    def test_folder_names(self):
        """A run's own copy of a prefix is PREFIX-NAME, as the testing
        guide names it, beside the prefix itself; each prefix has its own
        tool."""
        rows = [
            ("win64", "", "win64", "dpinst64.exe", 64),
            ("win64", "deploy", "win64-deploy", "dpinst64.exe", 64),
            ("win32", "default", "win32-default", "dpinst86.exe", 32),
        ]
        for name, instance, folder, tool, bits in rows:
            with self.subTest(f"{name} {instance!r}"):
                prefix = harness.new_prefix(name, "/root-folder", instance)
                self.assertEqual((prefix.folder, prefix.tool, prefix.bits), (folder, tool, bits))
                self.assertEqual(
                    prefix.environment()["WINEPREFIX"], os.path.join("/root-folder", folder)
                )
        with self.assertRaises(ValueError):
            harness.new_prefix("win16", "/root-folder")


def tools_of(tool64, tool86):
    """The tools by their settings: TOOL64 the 64-bit one, TOOL86 the
    32-bit one."""
    return dict(zip(harness.DEFAULT_TOOLS, (tool64, tool86)))


class ToolNames(unittest.TestCase):
    def test_tool_as_each_side_writes_it(self):
        """The tool a prefix's launcher starts, as Windows names it, as a
        Linux path below the package, and as its command line starts."""
        rows = [
            ("win64", harness.DEFAULT_TOOLS, "dpinst64.exe", "dpinst64.exe", "dpinst64.exe"),
            ("win32", harness.DEFAULT_TOOLS, "dpinst86.exe", "dpinst86.exe", "dpinst86.exe"),
            (
                "win64",
                tools_of("x64\\DPInst.exe", "x86\\DPInst.exe"),
                "x64\\DPInst.exe",
                "x64/DPInst.exe",
                "DPInst.exe",
            ),
            (
                "win32",
                tools_of("a b\\64 Bit.exe", "c d\\32 Bit.exe"),
                "c d\\32 Bit.exe",
                "c d/32 Bit.exe",
                '"32 Bit.exe"',
            ),
        ]
        for name, tools, tool, tool_file, command in rows:
            with self.subTest(f"{name} {tools}"):
                prefix = harness.new_prefix(name, "/root-folder", tools=tools)
                self.assertEqual(
                    (prefix.tool, prefix.tool_file, prefix.tool_command), (tool, tool_file, command)
                )
                paths = list(tools.values())
                self.assertEqual(prefix.other, paths[1] if name == "win64" else paths[0])


class CopyPrefix(unittest.TestCase):
    """A run's own prefix shares drive_c's files with the booted one, but
    not the registry that its server writes, and keeps the drive links."""

    def test_registry_copied_and_files_linked(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        base = os.path.join(folder, "win64")
        os.makedirs(os.path.join(base, "drive_c", "windows"))
        os.makedirs(os.path.join(base, "dosdevices"))
        os.symlink("../drive_c", os.path.join(base, "dosdevices", "c:"))
        for name in ("system.reg", os.path.join("drive_c", "windows", "kernel32.dll")):
            with open(os.path.join(base, name), "w", encoding="ascii") as stream:
                stream.write(name)
        copy = os.path.join(folder, "win64-run")
        os.makedirs(os.path.join(copy, "left-over"))
        harness.copy_prefix(base, copy)

        def inode(root, name):
            return os.stat(os.path.join(root, name)).st_ino

        dll = os.path.join("drive_c", "windows", "kernel32.dll")
        self.assertEqual(inode(base, dll), inode(copy, dll))
        self.assertNotEqual(inode(base, "system.reg"), inode(copy, "system.reg"))
        with open(os.path.join(copy, "system.reg"), encoding="ascii") as stream:
            self.assertEqual(stream.read(), "system.reg")
        self.assertEqual(os.readlink(os.path.join(copy, "dosdevices", "c:")), "../drive_c")
        self.assertFalse(os.path.exists(os.path.join(copy, "left-over")))

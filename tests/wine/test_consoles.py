"""What the tool inherits of the launcher (no handle, the console and no
other), and when the lines arrive: each as it is written on a console, the
start lines before the tool ends on a pipe too."""
import os
import selectors
import signal
import subprocess
import time

from dplaunch_tools.wine import expected, harness
from dplaunch_tools.wine.wine_case import WineCase


class Inheritance(WineCase):
    def test_handles_not_inherited(self):
        """A parent starts the launcher with an inheritable handle and
        inheritance on, and the tool tries that handle."""
        for (name,) in self.rows([("no handle of the launcher's reaches the tool",)]):
            with self.subTest(name):
                folder = self.package("handles")
                harness.add_parent(self.suite, folder)
                run = self.start(folder, "wine", "handle_parent.exe", "dplaunch.exe")
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(run, "handle=unusable")

    def test_console_shared(self):
        """On a terminal the tool shares the launcher's console: two
        processes on it."""
        for (name,) in self.rows([("the tool shares the launcher's terminal console",)]):
            with self.subTest(name):
                folder = self.package("console-shared")
                run = self.launch(folder, how="console")
                if run.status != 0:
                    self.fail(f"exit status {run.status}")
                self.expect_record(run, "console-processes=2")

    def test_no_console(self):
        for (name,) in self.rows([("without a terminal the tool has no console",)]):
            with self.subTest(name):
                folder = self.package("console-none")
                run = self.launch(folder)
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(run, "console-processes=0")


class LineTiming(WineCase):
    def test_console_writes(self):
        """On a console each line is written as it is formatted. Wine's
        console brackets every write to its terminal with cursor-hiding
        sequences, which makes the writes countable: six lines, at least six
        writes."""
        for (name,) in self.rows([("console gets each line as it is written",)]):
            with self.subTest(name):
                folder = self.package("console")
                run = self.launch(folder, how="console")
                writes = run.output.count(b"\x1b[?25l")
                run.output = expected.console_text(run.output)
                self.expect_run(run, expected.on_console(expected.normal_run(self.bits)))
                if writes < 6:
                    self.fail(f"six lines came in {writes} writes")

    def test_early_lines(self):
        """The lines up to the start arrive while the tool still runs; on a
        pipe (buffered) and on a console (unbuffered) alike."""
        rows = [
            (f"{kind} gets the start lines while the tool runs", kind)
            for kind in ("pipe", "console")
        ]
        for name, kind in self.rows(rows):
            with self.subTest(name):
                folder = self.package(f"early-{kind}")
                command = ["wine", "dplaunch.exe"]
                if kind == "console":
                    command = ["script", "-qec", "wine dplaunch.exe", "/dev/null"]
                process = subprocess.Popen(
                    command,
                    cwd=folder,
                    stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL,
                    start_new_session=True,
                    env=self.suite.prefix.environment({"STAND_IN_SLEEP_MS": "4000"}),
                )
                try:
                    self.expect_early_lines(process, folder)
                finally:
                    finish(process)

    def expect_early_lines(self, process, folder):
        # What counts is that the lines come before the tool ends, however
        # long Wine takes to start the launcher on a busy machine.
        reader = LineReader(process.stdout)
        if not reader.until(b"CreateProcess succeeded"):
            self.fail(f"no start lines within {harness.RUN_SECONDS} s: {reader.read!r}")
        record = harness.read_lines(os.path.join(folder, "stand-in-record.txt")) or []
        if "ended" in record:
            self.fail("they came only after the tool ended")
        if not reader.until(b"Thread exit code = 0x0"):
            self.fail(f"the last line never came: {reader.read!r}")


def finish(process):
    """Lets the run end, reading what is left; a run that does not end in
    time is stopped, with everything it started."""
    try:
        process.communicate(timeout=harness.RUN_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()


class LineReader:
    """Reads a stream line by line, each within the time left."""

    def __init__(self, stream):
        self.stream = stream
        self.selector = selectors.DefaultSelector()
        self.selector.register(stream, selectors.EVENT_READ)
        self.pending = b""
        # All that came, for a failure to show.
        self.read = b""

    def until(self, text):
        """True once a line holds TEXT, as a terminal shows it, the last one
        with or without its line feed; False at the stream's end or after
        the time a run has."""
        deadline = time.monotonic() + harness.RUN_SECONDS
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if text in expected.console_text(line):
                    return True
            left = deadline - time.monotonic()
            if left <= 0 or not self.selector.select(left):
                return False
            chunk = os.read(self.stream.fileno(), 4096)
            if not chunk:
                return text in expected.console_text(self.pending)
            self.read += chunk
            self.pending += chunk

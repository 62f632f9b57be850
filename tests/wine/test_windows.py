"""The launcher started as Windows programs start a console program,
Explorer's way among them, and watched by a windowed parent that reads its
console as a person would (window_parent.exe): after a failure, a launcher
that waits keeps its lines on screen until a key is pressed, and then ends
with its status; every other run, and every run of a launcher that never
waits, ends at once with nothing added. Needs an X display (DISPLAY): Wine
opens no console window without one."""
import os

import expected
import harness
from wine_case import WineCase

WAIT_LINE = b"Press any key to close this window.\n"
# A run that must end by itself does so well within this; one that waits
# instead is ended then and fails.
AT_ONCE_SECONDS = 30
NO_DISPLAY = "they need an X display: DISPLAY is not set"

WSH_SCRIPT = (
    'Set shell = CreateObject("WScript.Shell")\r\n'
    'status = shell.Run("""dplaunch.exe""", 0, True)\r\n'
    'Set files = CreateObject("Scripting.FileSystemObject")\r\n'
    'Set result = files.CreateTextFile("wsh-result.txt", True)\r\n'
    'result.Write "status=" & status\r\n'
    "result.Close\r\n"
)


class ConsoleWindows(WineCase):
    # The prefixes whose first console window has been opened: the first
    # one after the server starts may come without a window.
    warmed = set()

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.rule_out(NO_DISPLAY)
            return
        prefix = self.suite.prefix.name
        if prefix in self.warmed:
            return
        folder = self.package("window-warm-up")
        harness.add_parent(self.suite, folder, "window_parent.exe")
        harness.start(
            self.suite,
            folder,
            ["wine", "window_parent.exe", "new-console", self.tool],
            hold_input=True,
        )
        self.warmed.add(prefix)

    @property
    def waits_after_failure(self):
        return self.suite.wait_for_key in ("after-failure", "always")

    def failure_status(self):
        """The status a run whose tool is missing ends with: 0, or the
        failure's code 2 where the status follows it."""
        return 0 if self.suite.exit_status == "zero" else 2

    def watch(self, name, how, tool_present=False):
        """The launcher in a package folder (without its tool unless
        TOOL_PRESENT) started by the windowed parent in the way HOW: the
        parent's record, checked for an end of the launcher's own."""
        folder = self.package(name)
        if not tool_present:
            os.remove(os.path.join(folder, self.tool))
        harness.add_parent(self.suite, folder, "window_parent.exe")
        run = self.start(
            folder,
            "wine",
            "window_parent.exe",
            how,
            "dplaunch.exe",
            hold_input=True,
        )
        if run.window is None:
            self.fail(f"the windowed parent wrote no record (status {run.status})")
        if "timed-out" in run.window:
            self.fail(f"the launcher did not end: {run.window!r}")
        return run.window

    def expect_status(self, window, status):
        if f"status=0x{status:X}" not in window:
            self.fail(f"not status 0x{status:X}: {window!r}")

    def test_failure_stays_on_screen(self):
        """A missing tool, in a console window that the launcher alone has:
        the lines stay, with the wait line after them, until a key."""
        waits = self.waits_after_failure
        rows = [
            (
                f"a failure in a console window of its own ({how}) "
                + ("waits for a key" if waits else "ends at once"),
                how,
            )
            for how in ("new-console", "shell-open")
        ]
        for name, how in self.rows(rows):
            with self.subTest(name):
                window = self.watch(f"window-{how}", how)
                self.expect_status(window, self.failure_status())
                if not waits:
                    # Gone before the parent looks, it leaves no screen to read.
                    if "waited=no" not in window:
                        self.fail(f"it waited: {window!r}")
                    continue
                if "waited=yes" not in window:
                    self.fail(f"no wait for a key: {window!r}")
                want = expected.failed_start_on_console(self.suite, 2) + WAIT_LINE
                screen = "".join(
                    line[len("screen=") :] + "\n" for line in window if line.startswith("screen=")
                ).encode("utf-8")
                if screen != want:
                    self.fail(expected.difference(want, screen))

    def test_no_wait(self):
        """Every other way to run ends at once, with nothing added."""
        rows = [
            ("a failure in a hidden console window ends at once", "hidden", False),
            ("a failure without a console window ends at once", "no-window", False),
            ("a failure without a console ends at once", "detached", False),
            ("a failure in a console shared with cmd ends at once", "shared", False),
        ]
        if self.suite.wait_for_key != "always":
            rows.append(
                ("a success in a console window of its own ends at once", "new-console", True)
            )
        for name, how, tool_present in self.rows(rows):
            with self.subTest(name):
                window = self.watch(f"no-wait-{how}-{tool_present}", how, tool_present)
                if "waited=no" not in window or any("Press any key" in line for line in window):
                    self.fail(f"it waited: {window!r}")
                self.expect_status(window, 0 if tool_present else self.failure_status())

    def test_terminal_input_held_open(self):
        """On a terminal, with input that a key could come from, a failure
        ends at once: the terminal's console window is never shown."""
        for (name,) in self.rows([("a failure on a terminal with input open ends at once",)]):
            with self.subTest(name):
                folder = self.package("no-wait-terminal")
                os.remove(os.path.join(folder, self.tool))
                run = self.start(
                    folder,
                    "wine",
                    "dplaunch.exe",
                    how="console",
                    hold_input=True,
                    seconds=AT_ONCE_SECONDS,
                )
                run.output = expected.console_text(run.output)
                self.expect_run(
                    run,
                    expected.failed_start_on_console(self.suite, 2),
                    status=self.failure_status(),
                )

    def test_hidden_by_a_script(self):
        """Windows Script Host runs the launcher in a hidden window and waits
        for it, as logon and deployment scripts do."""
        for (name,) in self.rows([("a failure run hidden by WSH ends at once",)]):
            with self.subTest(name):
                folder = self.package("no-wait-wsh")
                os.remove(os.path.join(folder, self.tool))
                with open(os.path.join(folder, "run.vbs"), "w", encoding="ascii") as stream:
                    stream.write(WSH_SCRIPT)
                self.start(
                    folder,
                    "wine",
                    "wscript.exe",
                    "//B",
                    "run.vbs",
                    hold_input=True,
                    seconds=AT_ONCE_SECONDS,
                    results=("wsh-result.txt",),
                )
                read = harness.read_text(os.path.join(folder, "wsh-result.txt"))
                if read is None or read.strip() != f"status={self.failure_status()}":
                    self.fail(f"WSH read {read!r}")

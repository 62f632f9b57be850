"""The launcher started as Windows programs start a console program,
Explorer's way among them, and watched by a windowed parent that reads its
console as a person would (window_parent.exe): after a failure, a launcher
that waits keeps its lines on screen until a key is pressed, and then ends
with its status; every other run, and every run of a launcher that never
waits, ends at once with nothing added. Needs an X display (DISPLAY): Wine
opens no console window without one."""
import os
import shutil

from dplaunch_tools.wine import expected, harness
from dplaunch_tools.wine.wine_case import WineCase

WAIT_LINE = b"Press any key to close this window.\n"
GET_PACKAGE_AGAIN = b"Download or extract the whole driver package again.\n"
NO_PROGRAM = b"It is no program, or one for another kind of machine.\n" + GET_PACKAGE_AGAIN
OPENED_INSIDE_ZIP = (
    b"The launcher was opened inside a ZIP file, without the rest of the package.\n"
    b"Extract all of the ZIP file, then run the launcher from the extracted folder.\n"
)
# Where Explorer runs a program opened inside a ZIP file from, often.
SYSTEM_FOLDER = "C:\\windows\\system32"
# A run that must end by itself does so well within this; one that waits
# instead is ended then and fails.
AT_ONCE_SECONDS = 30
NO_DISPLAY = "they need an X display: DISPLAY is not set"
# The windowed parent reads the launcher's screen only once Wine's trace
# shows the launcher has counted the processes on its console.
WATCHED = {"WINEDEBUG": "+pid,+process,+console", "WINDOW_PARENT_TRACE": "wine-trace.txt"}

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
            env=WATCHED,
            hold_input=True,
        )
        self.warmed.add(prefix)

    @property
    def waits_after_failure(self):
        return self.suite.wait_for_key in ("after-failure", "always")

    def failure_status(self, code=2):
        """The status a run whose tool fails to start with CODE ends with:
        0, or that code where the status follows it."""
        return 0 if self.suite.exit_status == "zero" else code

    def watch(
        self,
        name,
        how,
        tool_present=False,
        folder=None,
        launcher="dplaunch.exe",
        directory=None,
        env=None,
    ):
        """The launcher in a package folder (without its tool unless
        TOOL_PRESENT) started by the windowed parent in the way HOW: the
        parent's record, checked for an end of the launcher's own. FOLDER,
        where the parent runs, and LAUNCHER, as the parent names it, replace
        the package folder and its launcher where given; DIRECTORY, a
        Windows path, is the launcher's current directory instead of
        FOLDER; ENV is added to the environment."""
        if folder is None:
            folder = self.package(name)
            if not tool_present:
                os.remove(os.path.join(folder, self.tool_file))
        harness.add_parent(self.suite, folder, "window_parent.exe")
        run = self.start(
            folder,
            "wine",
            "window_parent.exe",
            how,
            launcher,
            *([directory] if directory else []),
            env={**WATCHED, **(env or {})},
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
                case = self.edge_free(f"window-{how}", self.tool)
                window = self.watch(case, how)
                folder = self.windows_path(self.suite.cases_dir) + f"\\{case}\\"
                self.expect_screen(
                    window,
                    expected.failed_start_on_console(self.suite, 2)
                    + self.incomplete(folder + self.tool),
                )

    def incomplete(self, path):
        """What the waiting window says of a tool missing from the folder
        that the launcher runs in."""
        return (
            b"The driver package is incomplete: its installer for this Windows is missing:\n  "
            + path.encode("utf-8")
            + b"\n"
            + GET_PACKAGE_AGAIN
        )

    def missing(self, beside, current):
        """What the waiting window says of a tool in neither place."""
        return (
            f"{self.tool} is in neither the launcher's folder nor the current directory:\n"
            f"  {beside}\n  {current}\n"
            "Run the launcher from the driver package's folder, beside the tool.\n"
        ).encode("utf-8")

    def expect_screen(self, window, lines, code=2):
        """The launcher waited, and its screen shows LINES and the wait line
        as a person sees them: each line wrapped at the screen's width, a
        row without its trailing blanks. The status after the key is the
        run's, CODE being the failure's. A launcher that does not wait
        after a failure ends at once, and leaves no screen to read."""
        self.expect_status(window, self.failure_status(code))
        if not self.waits_after_failure:
            if "waited=no" not in window:
                self.fail(f"it waited: {window!r}")
            return
        if "waited=yes" not in window:
            self.fail(f"no wait for a key: {window!r}")
        self.expect_lines(window, lines)

    def expect_lines(self, window, lines):
        """The screen shows LINES and the wait line, each wrapped at the
        screen's width."""
        columns = next(
            (int(line[len("columns=") :]) for line in window if line.startswith("columns=")), 0
        )
        if columns <= 0:
            self.fail(f"no screen width: {window!r}")
        want = expected.as_screen(lines + WAIT_LINE, columns)
        screen = "".join(
            line[len("screen=") :] + "\n" for line in window if line.startswith("screen=")
        ).encode("utf-8")
        if screen != want:
            self.fail(expected.difference(want, screen))

    def test_waiting_window_says_what_to_do(self):
        """After the run's lines the waiting window names what failed and
        what to do: that the launcher was opened inside a ZIP file, where it
        runs alone below the temporary folder as Explorer runs it out of
        one; the tool and both places it was looked for, for the launcher
        alone in another folder; the tool, its file and the cause, where it
        is no program. A long path wraps at the window's edge."""
        rows = [
            ("the waiting window says a launcher was opened inside a ZIP file", "zip"),
            ("the waiting window names a launcher alone in a folder of its own", "alone"),
            ("the waiting window names a tool that is no program", "no-program"),
        ]
        if not self.waits_after_failure:
            # A launcher that never waits ends at once there too.
            rows = [
                (name.replace("the waiting window names", "no wait for"), kind)
                for name, kind in rows
            ]
        for name, kind in self.rows(rows):
            with self.subTest(name):
                if kind == "zip":
                    self.watch_inside_zip()
                elif kind == "alone":
                    self.watch_alone_in_a_folder()
                else:
                    self.watch_no_program()

    def edge_free(self, stem, *tails):
        """STEM, lengthened where needed so that no line "  FOLDER\\TAIL" of
        the waiting window, FOLDER being the case folder of that name, ends
        at the edge of an 80-column window: such a line is wrapped otherwise
        by each console."""
        base = self.windows_path(self.suite.cases_dir)
        name = stem
        while any((len(base) + len(name) + len(tail) + 4) % 80 == 0 for tail in tails):
            name += "x"
        return name

    def temporary_folder(self):
        """The prefix's temporary folder, as a Linux path: where the
        launcher's GetTempPathW points (TMP, else TEMP)."""
        folder = harness.new_folder(self.suite, "window-temporary")
        run = self.start(folder, "wine", "cmd.exe", "/d", "/c", "echo %TMP%;%TEMP%")
        tmp, _, temp = run.output.decode("utf-8").strip().partition(";")
        windows = tmp if tmp and tmp != "%TMP%" else temp
        if not windows or windows == "%TEMP%":
            self.fail(f"no temporary folder in the prefix: {run.output!r}")
        return harness.linux_path(self.suite.prefix, windows)

    def watch_inside_zip(self):
        """The launcher alone in a folder below the prefix's temporary
        folder, as Explorer extracts a program opened inside a ZIP file, by
        its full path with ShellExecuteExW from the system folder."""
        zip_folder = os.path.join(self.temporary_folder(), "Temp1_driver.zip")
        shutil.rmtree(zip_folder, ignore_errors=True)
        os.makedirs(zip_folder)
        shutil.copy(self.suite.exe, os.path.join(zip_folder, "dplaunch.exe"))
        window = self.watch(
            "window-zip",
            "shell-open",
            folder=harness.new_folder(self.suite, "window-zip"),
            launcher=self.windows_path(zip_folder) + "\\dplaunch.exe",
            directory=SYSTEM_FOLDER,
        )
        self.expect_screen(
            window,
            expected.failed_start_on_console(self.suite, self.code_of_no_tool())
            + OPENED_INSIDE_ZIP,
        )

    def code_of_no_tool(self):
        """What the process creation fails with in a folder that lacks the
        tool and any folder of it: 3, a path not found, for a tool in a
        subfolder; else 2."""
        return 3 if "\\" in self.tool else 2

    def watch_alone_in_a_folder(self):
        """The launcher by its full path, alone in a long-named folder, from
        a current directory without the tool, by ShellExecuteExW as
        Explorer starts it; the current directory is given to it, not the
        parent's own."""
        base = self.windows_path(self.suite.cases_dir)
        current = self.edge_free("window-alone-current", self.tool)
        name = self.edge_free("driver-package-for-the-network-adapter-launcher-only", self.tool)
        alone = harness.new_folder(self.suite, name)
        shutil.copy(self.suite.exe, os.path.join(alone, "dplaunch.exe"))
        harness.new_folder(self.suite, current)
        window = self.watch(
            "window-alone",
            "shell-open",
            folder=harness.new_folder(self.suite, "window-alone-parent"),
            launcher=f"{base}\\{name}\\dplaunch.exe",
            directory=f"{base}\\{current}",
        )
        self.expect_screen(
            window,
            expected.failed_start_on_console(self.suite, self.code_of_no_tool())
            + self.missing(f"{base}\\{name}\\{self.tool}", f"{base}\\{current}\\{self.tool}"),
        )

    def watch_no_program(self):
        """A package whose tool is a text file: the file and why."""
        folder = self.package(self.edge_free("window-no-program", self.tool))
        harness.break_file(os.path.join(folder, self.tool_file))
        window = self.watch("window-no-program", "new-console", folder=folder)
        path = self.windows_path(folder) + "\\" + self.tool
        self.expect_screen(
            window,
            expected.failed_start_on_console(self.suite, 193)
            + f"{self.tool} could not be started:\n  {path}".encode("utf-8")
            + b"\n"
            + NO_PROGRAM,
            code=193,
        )

    def test_waiting_window_fits_the_folder(self):
        """Run in its own folder, the launcher tells a package that lacks
        its tool (a driver's INF there, or a folder of the tool's name
        instead of it) from a launcher alone in a folder; a tool whose path
        is too long to start says so; a ZIP file is known with the
        temporary folder in its short form."""
        rows = [
            ("the waiting window names a launcher alone on a Desktop", "alone"),
            ("the waiting window names an incomplete package beside its INF", "inf"),
            ("the waiting window names a folder of the tool's name as missing", "folder"),
            ("the waiting window says a tool's path is too long", "too-long"),
            ("the waiting window knows a ZIP file by a short temporary folder", "zip-short"),
        ]
        if not self.waits_after_failure:
            rows = [(name.replace("the waiting window", "no wait:"), kind) for name, kind in rows]
        for name, kind in self.rows(rows):
            with self.subTest(name):
                if kind == "too-long":
                    self.watch_path_too_long()
                elif kind == "zip-short":
                    self.watch_inside_zip_short()
                else:
                    self.watch_own_folder(kind)

    def watch_own_folder(self, kind):
        """The launcher started in its own folder, which lacks both builds
        of the tool: alone, beside a driver's INF, or beside the INF with a
        folder in the tool's place."""
        folder = self.package(self.edge_free(f"Desktop-{kind}", self.tool))
        # Each build whole, with the subfolder it is in.
        for tool in self.suite.prefix.tools.values():
            top = os.path.join(folder, harness.linux_relative(tool).split("/")[0])
            if os.path.isdir(top):
                shutil.rmtree(top)
            elif os.path.exists(top):
                os.remove(top)
        if kind != "alone":
            with open(os.path.join(folder, "driver.inf"), "w", encoding="ascii") as stream:
                stream.write("[Version]\r\n")
        if kind == "folder":
            os.makedirs(os.path.join(folder, self.tool_file))
        window = self.watch(f"window-{kind}", "new-console", folder=folder)
        path = self.windows_path(folder)
        if kind == "alone":
            advice = (
                "The launcher is alone in this folder, away from its driver package:\n"
                f"  {path}\\\n"
                "Extract the whole driver package, then run the launcher from its folder.\n"
            )
        else:
            advice = (
                "The driver package is incomplete: its installer for this Windows is missing:\n"
                f"  {path}\\{self.tool}\n" + GET_PACKAGE_AGAIN.decode("ascii")
            )
        # What Wine's process creation fails with on a folder.
        code = 6 if kind == "folder" else self.code_of_no_tool()
        self.expect_screen(
            window,
            expected.failed_start_on_console(self.suite, code) + advice.encode("utf-8"),
            code=code,
        )

    def watch_path_too_long(self):
        """The launcher as setup.exe in a folder of 248 characters, the tool
        beside it by a path of 260 or more."""
        base = self.windows_path(self.suite.cases_dir)
        folder = self.package("t" * (248 - len(base) - 1))
        os.rename(os.path.join(folder, "dplaunch.exe"), os.path.join(folder, "setup.exe"))
        window = self.watch("window-too-long", "new-console", folder=folder, launcher="setup.exe")
        path = f"{base}\\{os.path.basename(folder)}\\{self.tool}"
        advice = (
            "The folder's path is too long for Windows to start the tool from it:\n"
            f"  {path}\n"
            "Move the package to a folder with a shorter path, such as C:\\Drivers.\n"
        ).encode("utf-8")
        # Wine 8.0's code for such a path, where the launcher is started so;
        # Windows gives 2 or 206.
        self.expect_screen(
            window, expected.failed_start_on_console(self.suite, 123) + advice, code=123
        )

    def watch_inside_zip_short(self):
        """The launcher alone in a ZIP file's folder below a temporary folder
        with a long name, started by its long path, while its TMP and TEMP
        name that folder in its short (8.3) form."""
        long_name = "Temporary Files of the Driver Setup"
        temporary = os.path.join(os.path.dirname(self.temporary_folder()), long_name)
        zip_folder = os.path.join(temporary, "Temp1_driver.zip")
        shutil.rmtree(temporary, ignore_errors=True)
        os.makedirs(zip_folder)
        shutil.copy(self.suite.exe, os.path.join(zip_folder, "dplaunch.exe"))
        short = self.short_form(self.windows_path(temporary))
        if "~" not in short:
            self.fail(f"no short form of {temporary}: {short!r}")
        window = self.watch(
            "window-zip-short",
            "shell-open",
            folder=harness.new_folder(self.suite, "window-zip-short"),
            launcher=self.windows_path(zip_folder) + "\\dplaunch.exe",
            directory=SYSTEM_FOLDER,
            env={"WINDOW_PARENT_TEMP": short},
        )
        self.expect_screen(
            window,
            expected.failed_start_on_console(self.suite, self.code_of_no_tool())
            + OPENED_INSIDE_ZIP,
        )

    def short_form(self, path):
        """PATH, a Windows path, in its short (8.3) form, as Wine gives it."""
        folder = harness.new_folder(self.suite, "window-short-form")
        shutil.copy(os.path.join(self.suite.stand_ins, "dpinst86.exe"), folder)
        run = self.start(folder, "wine", "dpinst86.exe", "--short-path", path)
        return run.output.decode("utf-8").strip()

    def test_parent_types_one_key(self):
        """The windowed parent types one key once the screen asks for it,
        and reads no more: a program that asks, and runs on for a while
        after the key, gets that key alone and ends with the count."""
        for (name,) in self.rows([("the windowed parent types one key and reads no more",)]):
            with self.subTest(name):
                folder = self.package("window-one-key")
                shutil.copy(os.path.join(folder, self.tool_file), os.path.join(folder, "asker.exe"))
                window = self.watch(
                    "window-one-key",
                    "new-console",
                    folder=folder,
                    launcher="asker.exe",
                    env={"STAND_IN_ASK_KEYS": "3000"},
                )
                if "waited=yes" not in window:
                    self.fail(f"no key typed: {window!r}")
                self.expect_status(window, 1)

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

    def test_success_waits_when_always(self):
        """A launcher built to wait always keeps a run without failure on
        screen too, until a key, and then ends with 0."""
        if self.suite.wait_for_key != "always":
            return
        rows = [("a success in a console window of its own waits for a key (always)",)]
        for (name,) in self.rows(rows):
            with self.subTest(name):
                window = self.watch("always-success", "new-console", tool_present=True)
                self.expect_status(window, 0)
                if "waited=yes" not in window:
                    self.fail(f"no wait for a key: {window!r}")
                self.expect_lines(window, expected.on_console(expected.normal_run(self.bits)))

    def test_terminal_input_held_open(self):
        """On a terminal, with input that a key could come from, a failure
        ends at once: the terminal's console window is never shown."""
        for (name,) in self.rows([("a failure on a terminal with input open ends at once",)]):
            with self.subTest(name):
                folder = self.package("no-wait-terminal")
                os.remove(os.path.join(folder, self.tool_file))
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
                os.remove(os.path.join(folder, self.tool_file))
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

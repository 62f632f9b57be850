"""The suite's own machinery, with cases that stand in for the Wine cases and
no Wine: the closing line and exit status for every mix of passing, failing
and erroring cases on both prefixes, the -k selection, and the comparisons
that every case makes."""

import contextlib
import io
import os
import shutil
import sys
import tempfile
import types
import unittest
from unittest import mock

from dplaunch_tools.wine import harness
from dplaunch_tools.wine import runner
from dplaunch_tools.wine import suite as wine_suite
from dplaunch_tools.wine.wine_case import WineCase

# What a stand-in case does on each prefix: "pass", "fail" (inside its
# subTest), "error" (an exception inside it), "setup" (an error in setUp,
# outside any subTest) or "after" (a failure after its subTests).
PASS = {"win64": "pass", "win32": "pass"}


def case_module(name, behaviour, case_names=("tool missing (de)", "exit codes 0x0/0x0")):
    """A module of one stand-in case class whose subTests are CASE_NAMES,
    each doing what BEHAVIOUR says for the prefix it runs on."""

    class StandIn(WineCase):
        def setUp(self):
            if behaviour[self.suite.prefix.name] == "setup":
                raise RuntimeError("no package folder")

        def test_cases(self):
            what = behaviour[self.suite.prefix.name]
            for (case_name,) in self.rows([(n,) for n in case_names]):
                with self.subTest(case_name):
                    if what == "fail":
                        self.fail("output differs")
                    if what == "error":
                        raise OSError("no such file")
            if what == "after":
                self.fail("the record was not read")

    module = types.ModuleType(name)
    module.StandIn = StandIn
    return module


def ruled_out_module(name, reason, case_names):
    """A module of one stand-in case class that the launchers given rule
    out for REASON, and one that runs its CASE_NAMES beside it."""

    class RuledOut(WineCase):
        def setUp(self):
            self.rule_out(reason)

        def test_cases(self):
            for (case_name,) in self.rows([(n,) for n in case_names]):
                with self.subTest(case_name):
                    raise AssertionError("a ruled-out case ran")

    module = case_module(name, PASS, ("tool missing (de)",))
    module.RuledOut = RuledOut
    return module


def skipping_module(name, reason):
    """A module of one stand-in case that skips itself for REASON."""

    class Skips(WineCase):
        def test_case(self):
            self.skipTest(reason)

    module = types.ModuleType(name)
    module.Skips = Skips
    return module


def new_suite(build_root, pattern="", verbose=False, complete=False):
    return wine_suite.Suite(
        complete=complete,
        exe="dplaunch.exe",
        stand_ins="",
        exit_status="zero",
        forward=False,
        file_text="latin1",
        tool_status_exe="",
        deploy_exe="",
        pattern=pattern,
        verbose=verbose,
        build_root=build_root,
    )


class SuiteTest(unittest.TestCase):
    def setUp(self):
        self.build_root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.build_root)
        for name in ("start_server", "stop_server"):
            patcher = mock.patch.object(harness, name)
            patcher.start()
            self.addCleanup(patcher.stop)
        self.addCleanup(setattr, WineCase, "suite", None)

    def run_suite(
        self, modules, pattern="", verbose=False, prefixes=("win64", "win32"), complete=False
    ):
        """(exit status, printed lines) of a run of MODULES, a list of
        (name, module)."""
        out = io.StringIO()
        with mock.patch.dict(sys.modules, dict(modules)), contextlib.redirect_stdout(out):
            status = wine_suite.run_suite(
                new_suite(self.build_root, pattern, verbose, complete),
                list(prefixes),
                [name for name, _ in modules],
            )
        return status, out.getvalue().splitlines()

    def test_closing_line_and_status(self):
        rows = [
            ("all pass", [PASS, PASS], "4 passed, 0 failed", 0),
            (
                "a failure on win64 alone",
                [{"win64": "fail", "win32": "pass"}, PASS],
                "3 passed, 1 failed",
                1,
            ),
            (
                "a failure on win32 alone",
                [PASS, {"win64": "pass", "win32": "fail"}],
                "3 passed, 1 failed",
                1,
            ),
            (
                "an error inside a subTest",
                [{"win64": "error", "win32": "pass"}, PASS],
                "3 passed, 1 failed",
                1,
            ),
            (
                "an error in setUp",
                [{"win64": "pass", "win32": "setup"}, PASS],
                "3 passed, 1 failed",
                1,
            ),
            (
                "a failure after the subTests",
                [{"win64": "after", "win32": "pass"}, PASS],
                "4 passed, 1 failed",
                1,
            ),
            (
                "every kind at once",
                [{"win64": "fail", "win32": "setup"}, {"win64": "error", "win32": "after"}],
                "1 passed, 4 failed",
                1,
            ),
        ]
        for name, behaviours, closing, status in rows:
            with self.subTest(name):
                modules = [
                    (f"stand_in_{index}", case_module(f"stand_in_{index}", behaviour, ("a case",)))
                    for index, behaviour in enumerate(behaviours)
                ]
                got_status, lines = self.run_suite(modules)
                self.assertEqual(lines[-1], closing, lines)
                self.assertEqual(got_status, status)
                self.assertEqual(
                    sum(line.startswith("FAIL ") for line in lines),
                    int(closing.split()[2]),
                )

    def test_missing_program_said_without_verbose(self):
        class NoProgram(WineCase):
            def test_cases(self):
                for (case_name,) in self.rows([("NSIS reads 3010",)]):
                    with self.subTest(case_name):
                        self.skipTest("no makensis (Debian's nsis)")

        module = types.ModuleType("no_program")
        module.NoProgram = NoProgram
        _, lines = self.run_suite([("no_program", module)], prefixes=["win64"])
        self.assertEqual(
            lines,
            [
                "skip win64 NSIS reads 3010: no makensis (Debian's nsis)",
                "0 passed, 0 failed",
                "wine-tests: no case ran",
            ],
        )

    def test_failures_are_named(self):
        behaviour = {"win64": "fail", "win32": "setup"}
        _, lines = self.run_suite([("named", case_module("named", behaviour, ("a case",)))])
        self.assertEqual(lines[0], "FAIL win64 a case: output differs")
        self.assertTrue(lines[1].startswith("FAIL win32 "), lines)
        self.assertIn("RuntimeError: no package folder", lines[1])

    def test_pattern_selects_names_holding_it_anywhere(self):
        names = ("tool missing (de)", "the tool missing here", "tool is missing", "Tool Missing")
        rows = [
            ("at the start", "tool miss", ["tool missing (de)", "the tool missing here"]),
            ("in the middle", "is miss", ["tool is missing"]),
            ("at the end", "here", ["the tool missing here"]),
            ("every case", "", list(names)),
        ]
        for name, pattern, selected in rows:
            with self.subTest(name):
                module = case_module("selection", PASS, names)
                status, lines = self.run_suite(
                    [("selection", module)], pattern=pattern, verbose=True, prefixes=["win64"]
                )
                ran = [line[len("ok   win64 ") :] for line in lines if line.startswith("ok ")]
                self.assertEqual(ran, selected)
                self.assertEqual(lines[-1], f"{len(selected)} passed, 0 failed")
                self.assertEqual(status, 0)

    def test_pattern_selecting_nothing_fails(self):
        module = case_module("none", PASS)
        status, lines = self.run_suite([("none", module)], pattern="tool mising")
        self.assertEqual(
            lines[-2:],
            ["0 passed, 0 failed", "wine-tests: no case whose name holds 'tool mising' ran"],
        )
        self.assertEqual(status, 1)

    def test_ruled_out_cases_named(self):
        """With a pattern, the wanted cases that the launchers given rule
        out are named with what they need; a missing display is said
        always; the closing line stays last, and counts none of them."""
        names = ("cmd script reads 3010", "NSIS reads 3010", "tool missing 3010")
        rows = [
            (
                "a pattern that only ruled-out cases hold",
                "reads 3010",
                "they need --deploy EXE3",
                [
                    "wine-tests: 2 cases did not run: they need --deploy EXE3",
                    "  cmd script reads 3010",
                    "  NSIS reads 3010",
                    "0 passed, 0 failed",
                    "wine-tests: no case whose name holds 'reads 3010' ran",
                ],
                1,
            ),
            (
                "a pattern that some of both hold",
                "3010",
                "they need --deploy EXE3",
                [
                    "wine-tests: 3 cases did not run: they need --deploy EXE3",
                    "  cmd script reads 3010",
                    "  NSIS reads 3010",
                    "  tool missing 3010",
                    "0 passed, 0 failed",
                    "wine-tests: no case whose name holds '3010' ran",
                ],
                1,
            ),
            (
                "no pattern",
                "",
                "they need --deploy EXE3",
                ["2 passed, 0 failed"],
                0,
            ),
            (
                "no pattern, no display",
                "",
                "they need an X display: DISPLAY is not set",
                [
                    "wine-tests: 3 cases did not run: they need an X display: DISPLAY is not set",
                    "2 passed, 0 failed",
                ],
                0,
            ),
        ]
        for name, pattern, reason, want, want_status in rows:
            with self.subTest(name):
                module = ruled_out_module("ruled", reason, names)
                status, lines = self.run_suite(
                    [("ruled", module)], pattern=pattern, prefixes=["win64", "win32"]
                )
                self.assertEqual(lines, want)
                self.assertEqual(status, want_status)

    def test_count_lines_agree_with_the_count(self):
        """One case is "1 case" that "needs"; more are "cases" that "need"."""
        rows = [
            (
                "one case",
                ("NSIS reads 3010",),
                ["wine-tests: 1 case did not run: it needs an X display: DISPLAY is not set"],
            ),
            (
                "two cases",
                ("NSIS reads 3010", "cmd reads 3010"),
                ["wine-tests: 2 cases did not run: they need an X display: DISPLAY is not set"],
            ),
        ]
        for name, names, want in rows:
            with self.subTest(name):
                module = ruled_out_module(
                    "ruled", "they need an X display: DISPLAY is not set", names
                )
                _, lines = self.run_suite([("ruled", module)], prefixes=["win64"])
                self.assertEqual(lines[:-1], want)

    def test_complete_counts_what_could_not_run_as_failed(self):
        """With complete, a case that needs a missing display or program
        fails the run, as not run or as skipped; cases that the launchers'
        settings rule out still do not."""
        names = ("window waits", "window ends")
        display = "they need an X display: DISPLAY is not set"
        rows = [
            (
                "no display",
                ruled_out_module("ruled", display, names),
                True,
                "2 passed, 2 failed",
                1,
            ),
            (
                "no display, not complete",
                ruled_out_module("ruled", display, names),
                False,
                "2 passed, 0 failed",
                0,
            ),
            (
                "ruled out by the settings",
                ruled_out_module("ruled", "they need --deploy EXE3", names),
                True,
                "2 passed, 0 failed",
                0,
            ),
            (
                "no makensis",
                skipping_module("skips", "no makensis (Debian's nsis)"),
                True,
                "0 passed, 2 failed",
                1,
            ),
            (
                "no makensis, not complete",
                skipping_module("skips", "no makensis (Debian's nsis)"),
                False,
                "0 passed, 0 failed",
                1,
            ),
            # Only a missing program or display counts: any other skip
            # stays a skip.
            (
                "another skip, complete",
                skipping_module("skips", "not for this build"),
                True,
                "0 passed, 0 failed",
                1,
            ),
        ]
        for name, module, complete, closing, want_status in rows:
            with self.subTest(name):
                status, lines = self.run_suite(
                    [("module", module)], prefixes=["win64", "win32"], complete=complete
                )
                self.assertIn(closing, lines)
                self.assertEqual(status, want_status)


def load_command():
    """The names that the body of scripts/wine-tests defines, to call its
    main() with the cases stood in for."""
    return vars(runner)


def run_main(command, argv):
    """(exit status, what it printed on either output, the suite it would
    have run, or None) of scripts/wine-tests called with ARGV, no case run."""
    out = io.StringIO()
    status = None
    with mock.patch.object(sys, "argv", argv), mock.patch.object(
        wine_suite, "run_suite", return_value=0
    ) as run_suite, contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        try:
            command["main"]()
        except SystemExit as ended:
            status = ended.code
    ran = run_suite.call_args[0][0] if run_suite.called else None
    return status, out.getvalue(), ran


class Command(unittest.TestCase):
    """scripts/wine-tests ends with the status of the counts it prints."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.exe = os.path.join(self.folder, "dplaunch.exe")
        with open(self.exe, "wb") as stream:
            stream.write(b"MZ no version resource")
        self.command = load_command()

    def run_command(self, counts):
        """(exit status, printed lines) of a run whose prefixes give COUNTS,
        (passed, failed) for win64, then win32."""
        argv = ["wine-tests", "--stand-ins", self.folder, self.exe]
        out = io.StringIO()
        with mock.patch.object(sys, "argv", argv), mock.patch.object(
            wine_suite, "run_prefix", side_effect=counts
        ), contextlib.redirect_stdout(out), self.assertRaises(SystemExit) as ended:
            self.command["main"]()
        return ended.exception.code, out.getvalue().splitlines()

    def test_wrong_use_refused(self):
        """A call the command cannot take ends with 2 before any case runs,
        and says why."""
        rows = [
            ("an unknown prefix", ["--only", "win16"], "usage: scripts/wine-tests"),
            ("an unknown option", ["--fast"], "usage: scripts/wine-tests"),
            ("a launcher that is not there", ["/nope/dplaunch.exe"], "no launcher at /nope/"),
            (
                "a --deploy launcher that is not there",
                ["--deploy", "/nope/deploy.exe", self.exe],
                "scripts/wine-tests: no launcher at /nope/deploy.exe",
            ),
            (
                "an instance that is no folder name",
                ["--instance", "../win64", self.exe],
                "usage: scripts/wine-tests",
            ),
            (
                "a display file that names no display",
                ["--x-display-file", self.exe, self.exe],
                f"wine-tests: {self.exe} names no X display (:N)",
            ),
            (
                "a display file that is not there",
                ["--x-display-file", "/nope/display", self.exe],
                "wine-tests: /nope/display names no X display (:N)",
            ),
            (
                "a --tool-status launcher that is not there",
                ["--tool-status", "/nope/tool.exe", self.exe],
                "scripts/wine-tests: no launcher at /nope/tool.exe",
            ),
        ]
        for name, arguments, said in rows:
            with self.subTest(name):
                argv = ["wine-tests", "--stand-ins", self.folder, *arguments]
                status, out, ran = run_main(self.command, argv)
                self.assertEqual(status, 2)
                self.assertIsNone(ran)
                self.assertIn(said, out)

    def test_tools_read_from_the_launchers(self):
        """The tools the launcher starts reach the suite; a --deploy or
        --tool-status launcher that starts others is refused, as its cases
        would put the wrong files beside it."""
        other = os.path.join(self.folder, "other.exe")
        shutil.copy(self.exe, other)
        settings = list(harness.DEFAULT_TOOLS)
        tools = {
            self.exe: dict(zip(settings, ("x64\\DPInst.exe", "x86\\DPInst.exe"))),
            other: dict(zip(settings, ("x64\\DPInst.exe", "dpinst86.exe"))),
        }
        names = self.command["main"].__globals__
        with mock.patch.dict(names, {"read_given_launcher": lambda *_: "utf-8"}):
            status, _, ran = run_main(
                self.command, ["wine-tests", "--stand-ins", self.folder, self.exe]
            )
            self.assertEqual((status, ran.tools), (0, harness.DEFAULT_TOOLS))
            with mock.patch.dict(names, {"read_tools": tools.get}):
                status, _, ran = run_main(
                    self.command, ["wine-tests", "--stand-ins", self.folder, self.exe]
                )
                self.assertEqual((status, ran.tools), (0, tools[self.exe]))
                for option in ("--deploy", "--tool-status"):
                    with self.subTest(option):
                        status, out, ran = run_main(
                            self.command,
                            ["wine-tests", "--stand-ins", self.folder, option, other, self.exe],
                        )
                        self.assertEqual(status, 2)
                        self.assertIsNone(ran)
                        self.assertIn(
                            f"{option} {other} starts x64\\DPInst.exe and dpinst86.exe, not the "
                            "tools of",
                            out,
                        )

    def test_display_instance_and_complete_reach_the_suite(self):
        display_file = os.path.join(self.folder, "display")
        with open(display_file, "w", encoding="ascii") as stream:
            stream.write(":7\n")
        argv = ["wine-tests", "--stand-ins", self.folder, "--instance", "wine-deploy-win64"]
        argv += ["--x-display-file", display_file, "--complete", self.exe]
        with mock.patch.dict(os.environ, {"DISPLAY": ":99"}):
            status, _, ran = run_main(self.command, argv)
            self.assertEqual(os.environ["DISPLAY"], ":7")
        self.assertEqual(status, 0)
        self.assertEqual((ran.instance, ran.complete), ("wine-deploy-win64", True))

    def test_display_file_names_a_display_or_none(self):
        rows = [
            (":7\n", ":7"),
            (":0", ":0"),
            (":", ""),
            (":abc", ""),
            (":7.0", ""),
            ("7", ""),
            ("", ""),
            ("\xff", ""),
        ]
        for text, display in rows:
            with self.subTest(repr(text)):
                path = os.path.join(self.folder, "display-row")
                with open(path, "w", encoding="latin-1") as stream:
                    stream.write(text)
                self.assertEqual(runner.read_display(path), display)
        self.assertEqual(runner.read_display(os.path.join(self.folder, "absent")), "")

    def test_status_follows_the_counts(self):
        rows = [
            ("all passed", [(5, 0), (4, 0)], "9 passed, 0 failed", 0),
            ("some passed, some failed", [(5, 1), (4, 0)], "9 passed, 1 failed", 1),
            ("win64 failed, win32 passed", [(0, 2), (4, 0)], "4 passed, 2 failed", 1),
            ("nothing ran", [(0, 0), (0, 0)], "0 passed, 0 failed", 1),
        ]
        for name, counts, closing, status in rows:
            with self.subTest(name):
                got_status, lines = self.run_command(counts)
                self.assertEqual(got_status, status)
                self.assertIn(closing, lines)


# The built launchers, as CTest names them: a default build, a deploy build
# and a tool-status build.
BUILT = {
    name: os.environ.get(variable, "")
    for name, variable in (
        ("default", "DPLAUNCH_EXE"),
        ("deploy", "DPLAUNCH_DEPLOY_EXE"),
        ("tool", "DPLAUNCH_TOOL_STATUS_EXE"),
        ("deploy-latin1", "DPLAUNCH_DEPLOY_LATIN1_EXE"),
        ("always", "DPLAUNCH_WAIT_ALWAYS_EXE"),
    )
}


@unittest.skipUnless(all(BUILT.values()), "no built launchers named in the environment")
class GivenLaunchers(unittest.TestCase):
    """--tool-status and --deploy read their launcher's settings from its
    version resource, and refuse a launcher that is no such build."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.bare = os.path.join(self.folder, "bare.exe")
        with open(self.bare, "wb") as stream:
            stream.write(b"MZ no version resource")
        # A deploy build whose version resource says it keeps its
        # arguments back, as an installer-status build without them does.
        self.kept_back = os.path.join(self.folder, "kept-back.exe")
        with open(BUILT["deploy-latin1"], "rb") as stream:
            data = stream.read()
        passed = "arguments passed on".encode("utf-16-le")
        self.assertIn(passed, data)
        with open(self.kept_back, "wb") as stream:
            stream.write(data.replace(passed, "arguments kept back".encode("utf-16-le")))
        self.command = load_command()

    def run_command(self, *arguments):
        """(exit status, what it printed on either output, the suite it ran)."""
        argv = ["wine-tests", "--stand-ins", self.folder, *arguments, BUILT["default"]]
        return run_main(self.command, argv)

    def test_wait_read_and_told(self):
        """The wait is read from the launcher's Comments; --wait-for-key
        beats it, and the first line names the wait the cases run with."""
        rows = [
            ("an always build", BUILT["always"], [], "always"),
            ("an always build told never", BUILT["always"], ["--wait-for-key", "never"], "never"),
            ("a default build", BUILT["default"], [], "after-failure"),
            (
                "a default build told always",
                BUILT["default"],
                ["--wait-for-key", "always"],
                "always",
            ),
        ]
        for name, exe, told, wait in rows:
            with self.subTest(name):
                argv = ["wine-tests", "--stand-ins", self.folder, *told, exe]
                status, out, ran = run_main(self.command, argv)
                self.assertEqual(status, 0)
                self.assertEqual(ran.wait_for_key, wait)
                self.assertIn(f"waits for a key: {wait},", out.splitlines()[0])

    def test_settings_read(self):
        rows = [
            ("the deploy build", BUILT["deploy"], "utf-8"),
            ("a deploy build in Latin-1", BUILT["deploy-latin1"], "latin1"),
        ]
        for name, deploy, file_text in rows:
            with self.subTest(name):
                status, _, ran = self.run_command(
                    "--tool-status", BUILT["tool"], "--deploy", deploy
                )
                self.assertEqual(status, 0)
                self.assertEqual(
                    (ran.tool_status_file_text, ran.deploy_file_text), ("latin1", file_text)
                )

    def test_no_such_build_refused(self):
        rows = [
            (
                "a default build as --tool-status",
                ["--tool-status", BUILT["default"]],
                f"wine-tests: --tool-status {BUILT['default']} is no tool-status build "
                "(DPLAUNCH_EXIT_STATUS=tool): its version resource says exit status zero, "
                "arguments passed on: off, files and pipes: latin1, "
                "waits for a key: after-failure\n",
            ),
            (
                "a deploy build as --tool-status",
                ["--tool-status", BUILT["deploy"]],
                f"wine-tests: --tool-status {BUILT['deploy']} is no tool-status build "
                "(DPLAUNCH_EXIT_STATUS=tool): its version resource says exit status installer, "
                "arguments passed on: on, files and pipes: utf-8, waits for a key: never\n",
            ),
            (
                "a tool-status build as --deploy",
                ["--deploy", BUILT["tool"]],
                f"wine-tests: --deploy {BUILT['tool']} is no deploy build (installer status, "
                "arguments passed on): its version resource says exit status tool, "
                "arguments passed on: on, files and pipes: latin1, "
                "waits for a key: after-failure\n",
            ),
            (
                "an installer build that ignores its arguments as --deploy",
                ["--deploy", self.kept_back],
                f"wine-tests: --deploy {self.kept_back} is no deploy build (installer status, "
                "arguments passed on): its version resource says exit status installer, "
                "arguments passed on: off, files and pipes: latin1, "
                "waits for a key: after-failure\n",
            ),
            (
                "a file without a version resource as --deploy",
                ["--deploy", self.bare],
                f"wine-tests: --deploy {self.bare}: no version resource to read\n",
            ),
        ]
        for name, arguments, said in rows:
            with self.subTest(name):
                status, out, ran = self.run_command(*arguments)
                self.assertEqual(status, 2)
                self.assertIsNone(ran)
                self.assertTrue(out.endswith(said), out)


class Comparisons(unittest.TestCase):
    """expect_run and expect_record, as every case calls them."""

    WANT = b"Running dpinst\r\nProcess exit code = 0x0\r\n"

    def setUp(self):
        WineCase.suite = new_suite("")
        self.addCleanup(setattr, WineCase, "suite", None)
        self.case = WineCase()

    def test_output_compared_to_the_byte(self):
        rows = [
            ("the same bytes", self.WANT, True),
            ("one byte more", self.WANT + b" ", False),
            ("one byte less", self.WANT[:-1], False),
            ("one byte different", self.WANT.replace(b"0x0", b"0x1"), False),
            ("no final CR LF", self.WANT[:-2], False),
            ("a final CR LF more", self.WANT + b"\r\n", False),
            ("LF for CR LF", self.WANT.replace(b"\r\n", b"\n"), False),
            ("trailing blank before CR LF", self.WANT.replace(b"0x0\r", b"0x0 \r"), False),
            ("empty", b"", False),
        ]
        for name, output, passes in rows:
            with self.subTest(name):
                run = harness.Run(output=output, status=0, record=None, parent=None)
                if passes:
                    self.case.expect_run(run, self.WANT)
                else:
                    with self.assertRaises(AssertionError):
                        self.case.expect_run(run, self.WANT)

    def test_status_compared(self):
        run = harness.Run(output=self.WANT, status=1, record=None, parent=None)
        with self.assertRaises(AssertionError):
            self.case.expect_run(run, self.WANT)
        with self.assertRaises(AssertionError):
            self.case.expect_run(run, self.WANT, status=0)
        self.case.expect_run(run, self.WANT, status=1)

    def test_record_line_matches_only_whole(self):
        record = ["bits=64", "command-line=dpinst64.exe /S", "ended"]
        rows = [
            ("a whole line", "bits=64", True),
            ("the start of a line", "command-line=dpinst64.exe", False),
            ("the end of a line", "dpinst64.exe /S", False),
            ("a line with more", "bits=644", False),
            ("the whole longer line", "command-line=dpinst64.exe /S", True),
        ]
        for name, line, passes in rows:
            with self.subTest(name):
                run = harness.Run(output=b"", status=0, record=record, parent=None)
                if passes:
                    self.case.expect_record(run, line)
                else:
                    with self.assertRaises(AssertionError):
                        self.case.expect_record(run, line)

    def test_no_record_is_no_tool(self):
        run = harness.Run(output=b"", status=0, record=None, parent=None)
        with self.assertRaises(AssertionError):
            self.case.expect_record(run, "ended")


if __name__ == "__main__":
    unittest.main()

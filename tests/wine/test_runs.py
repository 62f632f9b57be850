"""Normal runs, exit codes and arguments: what a run writes, to a file and
to a pipe, and what reaches the tool."""
import os

import expected
import harness
from wine_case import WineCase


class NormalRuns(WineCase):
    def test_to_a_file(self):
        for (name,) in self.rows([("word size and normal run to a file",)]):
            with self.subTest(name):
                folder = self.package("word-size")
                run = self.launch(folder, env={"STAND_IN_MARK": "inherited"})
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run,
                    f"bits={self.bits}",
                    f"command-line={self.tool_command}",
                    f"directory={self.windows_path(folder)}",
                    "mark=inherited",
                    "ended",
                )

    def test_to_a_pipe(self):
        for (name,) in self.rows([("normal run to a pipe",)]):
            with self.subTest(name):
                folder = self.package("pipe")
                run = self.launch(folder, how="pipe")
                self.expect_run(run, expected.normal_run(self.bits))

    def test_exit_codes(self):
        # The process code, and the primary thread's where it differs.
        codes = [(0, None), (0xFF, None), (0x80000001, None), (0xC0000005, None), (0x5, 0x2A)]
        rows = [(f"exit codes 0x{p:X}/0x{p if t is None else t:X}", p, t) for p, t in codes]
        for name, process, thread in self.rows(rows):
            with self.subTest(name):
                folder = self.package(f"exit-{process:X}-{'' if thread is None else f'{thread:X}'}")
                env = {"STAND_IN_EXIT_CODE": f"0x{process:X}"}
                if thread is not None:
                    env["STAND_IN_THREAD_CODE"] = f"0x{thread:X}"
                run = self.launch(folder, env=env)
                self.expect_run(run, expected.normal_run(self.bits, process, thread))


class ArgumentsIgnored(WineCase):
    def setUp(self):
        if self.suite.forward:
            self.rule_out("they need a launcher that ignores its arguments as EXE")

    def test_arguments_change_nothing(self):
        for (name,) in self.rows([("arguments change nothing",)]):
            with self.subTest(name):
                folder = self.package("arguments")
                run = self.launch(folder, "/q", self.suite.prefix.other, "x y")
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(run, f"command-line={self.tool_command}", f"bits={self.bits}")


def passed_on_rows(tool):
    """The launcher's command line, set exactly by a parent, and the tool's:
    quotes, double and trailing blanks, a tab after the name, letters beyond
    Latin-1 reach it character for character; nothing after the name,
    however many blanks, leaves the bare name."""
    return [
        (
            '"dplaunch.exe" /S /SA\t"/PATH C:\\My Drivers"  /q  ',
            f'{tool} /S /SA\t"/PATH C:\\My Drivers"  /q  ',
        ),
        ("dplaunch.exe\t \t/S \u0436 d\u00e9j\u00e0", f"{tool} /S \u0436 d\u00e9j\u00e0"),
        ('"dplaunch.exe"""/S"', f'{tool} ""/S"'),
        ('"dplaunch.exe"   ', tool),
    ]


def check_arguments_passed_on(case, launcher):
    rows = [
        (f"arguments passed on: [{given}]", given, want)
        for given, want in passed_on_rows(case.tool_command)
    ]
    for name, given, want in case.rows(rows):
        with case.subTest(name):
            folder = case.package("arguments-passed-on", launcher)
            harness.add_parent(case.suite, folder)
            run = case.start(
                folder,
                "wine",
                "handle_parent.exe",
                "dplaunch.exe",
                env={"PARENT_COMMAND_LINE": given},
            )
            case.expect_run(run, expected.normal_run(case.bits), status=0)
            case.expect_record(run, f"command-line={want}", f"bits={case.bits}")


class ArgumentsPassedOn(WineCase):
    def setUp(self):
        if not self.suite.forward:
            self.rule_out("they need a launcher that passes its arguments on as EXE")

    def test_arguments_passed_on(self):
        check_arguments_passed_on(self, self.suite.exe)


class ToolFailures(WineCase):
    def test_tool_missing(self):
        check_tool_fails(self, "missing", "")

    def test_tool_not_a_program(self):
        check_tool_fails(self, "broken", "")


# How the tool fails to start: the case's name and folder, and the system
# error code the start gives.
TOOL_FAILURES = {
    "missing": ("tool missing", "tool-missing", 2),
    "broken": ("tool not a program", "tool-not-a-program", 193),
}


def check_tool_fails(case, failure, label):
    """The launcher reports the failed start in the system's words and
    starts nothing else. LABEL names a variant, such as a language. True
    when the case ran and passed."""
    name, folder_name, code = TOOL_FAILURES[failure]
    if label:
        name, folder_name = f"{name} ({label})", f"{folder_name}-{label}"
    for (name,) in case.rows([(name,)]):
        with case.subTest(name):
            folder = case.package(folder_name)
            tool = os.path.join(folder, case.tool_file)
            if failure == "missing":
                os.remove(tool)
            else:
                harness.break_file(tool)
            run = case.launch(folder)
            case.expect_run(run, expected.failed_start(case.suite, code))
            case.expect_no_tool(run, "the other build was started")
            return True
    return False

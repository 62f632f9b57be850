"""Normal runs, exit codes and arguments: what a run writes, to a file and
to a pipe, and what reaches the tool."""
from dplaunch_tools.wine import expected
from dplaunch_tools.wine.checks import check_arguments_passed_on, check_tool_fails
from dplaunch_tools.wine.wine_case import WineCase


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

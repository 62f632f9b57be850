"""The launcher's whole 32-bit exit status as a Windows parent reads it, for
each status rule: always 0, the tool's code or the failure's, or the tool's
code read in the installer convention (0, 3010, 1603)."""
import os

import expected
import harness
from wine_case import WineCase

# The tool's exit code, or how it fails to start, and the status that a
# tool build and an installer build give for it.
STATUS_ROWS = [
    ("2A", 0x2A, 0),
    ("40000001", 0x40000001, 0xBC2),
    ("80000001", 0x80000001, 0x643),
    ("C0000005", 0xC0000005, 0x643),
    ("10001", 0x10001, 0x643),
    ("missing", 2, 2),
    ("broken", 0xC1, 0xC1),
]


def check_exit_status(case, rule, launcher, utf8=None):
    article = "an" if rule == "installer" else "a"
    rows = []
    for kind, tool_status, installer_status in STATUS_ROWS:
        want = {"zero": 0, "tool": tool_status, "installer": installer_status}[rule]
        rows.append(
            (f"exit status of {article} {rule} build: 0x{want:X} (tool {kind})", kind, want)
        )
    for name, kind, want in case.rows(rows):
        with case.subTest(name):
            folder = case.package(f"status-{rule}-{kind}", launcher)
            harness.add_parent(case.suite, folder)
            tool = os.path.join(folder, case.tool_file)
            code = 0
            if kind == "missing":
                os.remove(tool)
                lines = expected.failed_start(case.suite, 2, utf8)
            elif kind == "broken":
                harness.break_file(tool)
                lines = expected.failed_start(case.suite, 193, utf8)
            else:
                code = int(kind, 16)
                lines = expected.normal_run(case.bits, code)
            run = case.start(
                folder,
                "wine",
                "handle_parent.exe",
                "dplaunch.exe",
                env={"STAND_IN_EXIT_CODE": f"0x{code:X}"},
            )
            # The same lines from every build; Linux sees the low byte.
            case.expect_run(run, lines, status=want & 0xFF)
            if run.parent != f"launcher-status=0x{want:X}":
                case.fail(f"the parent read {run.parent or 'nothing'}")


class ExitStatus(WineCase):
    def test_exit_status(self):
        check_exit_status(self, self.suite.exit_status, self.suite.exe)


class ToolStatusBuild(WineCase):
    def setUp(self):
        if not self.suite.tool_status_exe:
            self.rule_out("they need --tool-status EXE2")

    def test_exit_status(self):
        utf8 = self.suite.tool_status_file_text == "utf-8"
        check_exit_status(self, "tool", self.suite.tool_status_exe, utf8)

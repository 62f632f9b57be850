"""The launcher's whole 32-bit exit status as a Windows parent reads it, for
each status rule: always 0, the tool's code or the failure's, or the tool's
code read in the installer convention (0, 3010, 1603)."""
from dplaunch_tools.wine.checks import check_exit_status
from dplaunch_tools.wine.wine_case import WineCase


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

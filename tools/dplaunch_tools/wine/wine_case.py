"""The base of every Wine case: the suite it runs in, the rows of a table
that the -k pattern wants, and the checks every case makes."""
import unittest

from dplaunch_tools.wine import expected, harness


class WineCase(unittest.TestCase):
    # Set by the runner for each prefix before the cases run.
    suite = None
    # Why this group's cases cannot run with the launchers given, and what
    # they need; set in setUp.
    ruled_out = ""

    def rule_out(self, reason):
        """Runs none of this group's cases, each wanted one named as not
        run for REASON."""
        self.ruled_out = reason

    def rows(self, rows):
        """The rows whose names (each row's first item) the suite wants;
        none when the group is ruled out, whose wanted names the suite
        keeps with the reason."""
        wanted = [row for row in rows if self.suite.wanted(row[0])]
        if self.ruled_out:
            for row in wanted:
                self.suite.not_run[row[0]] = self.ruled_out
            return []
        return wanted

    def package(self, name, launcher=None):
        return harness.new_package(self.suite, name, launcher)

    def start(
        self,
        folder,
        *command,
        env=None,
        how="file",
        results=(),
        hold_input=False,
        seconds=None,
    ):
        run = harness.start(
            self.suite, folder, list(command), env, how, results, hold_input, seconds
        )
        if run.timed_out:
            self.fail(f"no end within {seconds or harness.RUN_SECONDS} s")
        return run

    def launch(self, folder, *arguments, env=None, how="file"):
        """The launcher in FOLDER, run there."""
        return self.start(folder, "wine", "dplaunch.exe", *arguments, env=env, how=how)

    def expect_run(self, run, want, status=None):
        """The output is WANT to the byte, and the status that Linux sees is
        STATUS (default 0, not checked for a launcher whose status follows
        the tool)."""
        if status is None and self.suite.exit_status == "zero":
            status = 0
        if status is not None and run.status != status:
            self.fail(f"exit status {run.status}, not {status}")
        if run.output != want:
            self.fail(expected.difference(want, run.output))

    def expect_record(self, run, *lines):
        """The stand-in's record holds each line."""
        if run.record is None:
            self.fail("the tool was not started")
        for line in lines:
            if line not in run.record:
                self.fail(f"the tool's record lacks {line!r}: {run.record!r}")

    def expect_no_tool(self, run, what):
        if run.record is not None:
            self.fail(what)

    def windows_path(self, path):
        return harness.windows_path(self.suite.prefix, path)

    @property
    def tool(self):
        return self.suite.prefix.tool

    @property
    def tool_file(self):
        return self.suite.prefix.tool_file

    @property
    def tool_command(self):
        return self.suite.prefix.tool_command

    @property
    def bits(self):
        return self.suite.prefix.bits

"""Runs the Wine cases on one prefix and reports them: a line for each case
that fails, with what differed, a note for each run made again after
Wine's own start failure, and, with verbose, a line for each case that
passes."""
import dataclasses
import importlib.util
import os
import re
import shutil
import sys
import unittest

from dplaunch_tools.wine import harness
from dplaunch_tools.wine.wine_case import WineCase

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
# The cases, one file a group, live with the suite's tests.
CASES = os.path.join(ROOT, "tests", "wine")

MODULES = [
    "test_runs",
    "test_languages",
    "test_consoles",
    "test_locations",
    "test_status",
    "test_deploy",
    "test_logs",
    "test_windows",
]
# A reason that names a missing program or display is shown even when skips
# are not.
MISSING_PROGRAMS = ("no makensis", "they need an X display")


@dataclasses.dataclass
class Suite:
    exe: str
    stand_ins: str
    exit_status: str
    forward: bool
    file_text: str
    tool_status_exe: str
    deploy_exe: str
    pattern: str
    verbose: bool
    build_root: str
    # When the launcher waits for a key.
    wait_for_key: str = "never"
    # The tools the launchers start, by their settings.
    tools: dict = dataclasses.field(default_factory=lambda: dict(harness.DEFAULT_TOOLS))
    # The run's own copy of each prefix, where given, so that other runs
    # can go beside it.
    instance: str = ""
    # Whether a case that needs a missing program or display counts as
    # failed rather than as not run.
    complete: bool = False
    # What the --tool-status and --deploy launchers write to files and pipes.
    tool_status_file_text: str = ""
    deploy_file_text: str = ""
    prefix: harness.Prefix = None
    cases_dir: str = ""
    current: str = ""
    texts: dict = dataclasses.field(default_factory=dict)
    # The wanted cases that the launchers given rule out: name -> what they
    # need.
    not_run: dict = dataclasses.field(default_factory=dict)

    @property
    def traces_dir(self):
        return os.path.join(self.build_root, "wine-traces")

    def wanted(self, name):
        return self.pattern in name

    def note(self, text):
        print(f"note {self.prefix.name} {self.current}: {text}", flush=True)


class Report(unittest.TestResult):
    """Counts and prints each case: a subTest, named by its message."""

    def __init__(self, suite):
        super().__init__()
        self.suite = suite
        self.passed = 0
        self.failed = 0
        self.skip_reasons = set()

    def startTest(self, test):
        super().startTest(test)
        self.suite.current = test.id().split(".", 1)[-1]

    def say(self, word, name, text=""):
        print(f"{word} {self.suite.prefix.name} {name}{': ' + text if text else ''}", flush=True)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        name = subtest._message  # pylint: disable=protected-access
        if err is None:
            self.passed += 1
            if self.suite.verbose:
                self.say("ok  ", name)
            return
        self.failed += 1
        self.say("FAIL", name, describe_failure(err))

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.failed += 1
        self.say("FAIL", test.id(), describe_failure(err))

    def addError(self, test, err):
        super().addError(test, err)
        self.failed += 1
        self.say("FAIL", test.id(), describe_failure(err))

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        if self.suite.complete and reason.startswith(MISSING_PROGRAMS):
            self.failed += 1
            self.say("FAIL", getattr(test, "_message", None) or test.id(), reason)
            return
        if reason in self.skip_reasons:
            return
        self.skip_reasons.add(reason)
        if self.suite.verbose or reason.startswith(MISSING_PROGRAMS):
            name = getattr(test, "_message", None) or test.id().split(".", 1)[-1]
            self.say("skip", name, reason)


def describe_failure(err):
    kind, value, _ = err
    text = str(value).splitlines()[0] if str(value) else kind.__name__
    return text if kind is AssertionError else f"{kind.__name__}: {text}"


def load_cases(name):
    """The module of cases NAME: the one loaded already, or CASES/NAME.py."""
    if name in sys.modules:
        return sys.modules[name]
    found = importlib.util.spec_from_file_location(name, os.path.join(CASES, f"{name}.py"))
    module = importlib.util.module_from_spec(found)
    sys.modules[name] = module
    found.loader.exec_module(module)
    return module


def run_prefix(suite, name, modules=MODULES):
    """Runs every case of MODULES on prefix NAME: (passed, failed)."""
    suite.prefix = harness.new_prefix(
        name, os.path.join(suite.build_root, "wine"), suite.instance, suite.tools
    )
    suite.cases_dir = os.path.join(suite.build_root, "wine-tests", suite.prefix.folder)
    suite.texts = {}
    shutil.rmtree(suite.cases_dir, ignore_errors=True)
    os.makedirs(suite.cases_dir)
    WineCase.suite = suite
    cases = unittest.TestSuite(
        unittest.defaultTestLoader.loadTestsFromModule(load_cases(name)) for name in modules
    )
    report = Report(suite)
    # Stopped however the run ends, also half-way through the start.
    try:
        harness.start_server(suite.prefix)
        cases.run(report)
    finally:
        harness.stop_server(suite.prefix)
    return report.passed, report.failed


def report_not_run(suite):
    """A line for each reason that wanted cases did not run, with their
    names when a pattern chose them: always for a missing program or
    display, else with a pattern or verbose. Returns how many of them count
    as failed: with complete, those that lack a program or display."""
    reasons = {}
    for name, reason in suite.not_run.items():
        reasons.setdefault(reason, []).append(name)
    failed = 0
    for reason, names in reasons.items():
        missing = reason.startswith(MISSING_PROGRAMS)
        if missing and suite.complete:
            failed += len(names)
        if not (suite.pattern or suite.verbose or missing):
            continue
        if len(names) == 1:
            count = "1 case"
            reason = re.sub(r"^they need\b", "it needs", reason)
        else:
            count = f"{len(names)} cases"
        print(f"wine-tests: {count} did not run: {reason}", flush=True)
        if suite.pattern:
            for name in names:
                print(f"  {name}", flush=True)
    return failed


def run_suite(suite, prefixes, modules=MODULES):
    """Runs the cases on each prefix in turn and ends with the closing line:
    the exit status, 0 only when cases ran and none failed."""
    passed = failed = 0
    for name in prefixes:
        more_passed, more_failed = run_prefix(suite, name, modules)
        passed += more_passed
        failed += more_failed
    failed += report_not_run(suite)
    print(f"{passed} passed, {failed} failed", flush=True)
    if passed + failed == 0:
        # A mistyped pattern must not read as a pass.
        selection = f"whose name holds {suite.pattern!r} " if suite.pattern else ""
        print(f"wine-tests: no case {selection}ran", flush=True)
        return 1
    return 1 if failed else 0

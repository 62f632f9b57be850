"""The checks that cases of more than one group make: arguments passed on,
a tool that fails to start, and the exit status of each rule."""
import os

from dplaunch_tools.wine import expected, harness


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

"""Runs a launcher under Wine on a 64-bit and a 32-bit Windows, each case in
a fresh package folder beside stand-ins for its tools, and compares what
it writes byte for byte. How the launcher was built (its exit status,
whether it passes arguments on, what it writes to files and pipes, when it
waits for a key, and the tools it starts) is read from its version
resource and manifest. Prints a line for each case that
fails and ends with "N passed, N failed"; exits 1 if any case fails, and 2
when it cannot start."""
import argparse
import os
import re
import signal
import subprocess
import sys

from dplaunch_tools.pe import manifest as manifest_level
from dplaunch_tools.pe import version as version_strings
from dplaunch_tools.settings import comments as launcher_comments
from dplaunch_tools.settings import table
from dplaunch_tools.wine import harness
from dplaunch_tools.wine import suite as wine_suite
from dplaunch_tools.wine.suite import ROOT


class Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        sys.exit(2)


def read_comments(exe):
    """The Comments of EXE's version resource, "" where it has none; None
    when it has no version resource that can be read."""
    with open(exe, "rb") as stream:
        data = stream.read()
    try:
        return version_strings.read_strings(data).get("Comments", "")
    except (version_strings.Unreadable, ValueError):
        return None


def read_build_settings(exe):
    """{rule: value} of the settings table's rules as EXE's version
    resource says: its Comments name what differs from a launcher that
    exits with 0, passes nothing on, writes Latin-1 and never waits; None
    when it has no version resource that can be read."""
    comments = read_comments(exe)
    if comments is None:
        return None
    return launcher_comments.read_build_settings(comments)


def read_tools(exe):
    """The tools that EXE starts, by their settings, as its version
    resource names them; the defaults where it has none to read."""
    return launcher_comments.read_tools(read_comments(exe) or "")


def describe_settings(settings):
    """SETTINGS, {rule: value}, as the suite's first line says them."""
    return (
        f"exit status {settings['exit_status']}, arguments passed on: "
        f"{settings['forward'].lower()}, files and pipes: {settings['file_text']}, waits for a "
        f"key: {settings['wait']}"
    )


def read_execution_level(exe):
    """What EXE's manifest asks Windows for, or "(none)"."""
    with open(exe, "rb") as stream:
        data = stream.read()
    try:
        return manifest_level.read_level(data)
    except (version_strings.Unreadable, ValueError):
        return "(none)"


def read_given_launcher(path, option, wanted, wants):
    """The file text of the launcher given with OPTION, read from its version
    resource; one that is not WANTED (a test of its settings) is refused,
    with what it is, since its cases would fail for the wrong reason."""
    if not path:
        return ""
    settings = read_build_settings(path)
    if settings is None:
        print(f"wine-tests: {option} {path}: no version resource to read", file=sys.stderr)
        sys.exit(2)
    if not wanted(settings):
        print(
            f"wine-tests: {option} {path} is no {wants}: its version resource says "
            f"{describe_settings(settings)}",
            file=sys.stderr,
        )
        sys.exit(2)
    return settings["file_text"]


def instance_name(text):
    """NAME of --instance: letters, digits, '.', '_' and '-', as in a folder's name."""
    if not re.fullmatch(r"[A-Za-z0-9_.-]+", text) or text in (".", ".."):
        raise argparse.ArgumentTypeError(f"not a name for a folder: {text!r}")
    return text


def read_display(path):
    """The X display that PATH names, as ":N", or "" where it names none."""
    try:
        with open(path, encoding="ascii") as stream:
            display = stream.read().strip()
    except (OSError, UnicodeDecodeError):
        return ""
    return display if display[:1] == ":" and display[1:].isdigit() else ""


def build(*command):
    subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL, check=True)


def stop_on_signal(_number, _frame):
    """Ends the run as Ctrl+C does, unwinding, so that each prefix's server
    and the case running are stopped on the way out; the cases' runner
    passes no other exception through."""
    raise KeyboardInterrupt


def main():
    # A CI timeout sends SIGTERM, a closed terminal SIGHUP.
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    parser = Parser(
        prog="scripts/wine-tests",
        description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument(
        "--only", choices=["win64", "win32"], help="run on this Windows prefix alone"
    )
    parser.add_argument(
        "--stand-ins",
        metavar="DIR",
        help=f"take {', '.join(harness.STAND_INS.values())} and handle_parent.exe from DIR "
        "instead of building them in build/wine-tests/programs",
    )
    parser.add_argument(
        "--exit-status",
        choices=table.find_setting("DPLAUNCH_EXIT_STATUS").choices,
        help="the exit status EXE was built with, instead of what its version resource says",
    )
    parser.add_argument(
        "--forward",
        choices=["on", "off"],
        help="whether EXE passes its arguments on, instead of what its version resource says",
    )
    parser.add_argument(
        "--file-text",
        choices=table.find_setting("DPLAUNCH_FILE_TEXT").choices,
        help="what EXE writes to files and pipes, instead of what its version resource says",
    )
    parser.add_argument(
        "--wait-for-key",
        choices=table.find_setting("DPLAUNCH_WAIT_FOR_KEY").choices,
        help="when EXE waits for a key before its console window closes, instead of what its "
        "version resource says",
    )
    parser.add_argument(
        "--tool-status",
        metavar="EXE2",
        help="also run the cases of a launcher built with DPLAUNCH_EXIT_STATUS=tool",
    )
    parser.add_argument(
        "--deploy",
        metavar="EXE3",
        help="also run the deployment cases of a launcher built for unattended installs "
        "(dplaunch-deploy.exe)",
    )
    parser.add_argument(
        "--instance",
        metavar="NAME",
        type=instance_name,
        help="run in a copy of each prefix of this run's own (build/wine/PREFIX-NAME), made "
        "afresh from the booted prefix, so that runs of other names can run beside it",
    )
    parser.add_argument(
        "--x-display-file",
        metavar="FILE",
        help="open the console windows on the X display named in FILE (as :N) instead of "
        "DISPLAY",
    )
    parser.add_argument(
        "--complete",
        action="store_true",
        help="count a case that needs a missing program or X display as failed, not as not run",
    )
    parser.add_argument(
        "--group",
        choices=[module[len("test_") :] for module in wine_suite.MODULES],
        help="run only the cases of one file, tests/wine/test_GROUP.py "
        "(windows: the console windows that a person sees)",
    )
    parser.add_argument(
        "-k",
        dest="pattern",
        default="",
        metavar="PATTERN",
        help="run only the cases whose names hold PATTERN",
    )
    parser.add_argument(
        "--verbose",
        action="store_true",
        help="print each passing case too, and each group of cases the settings rule out",
    )
    parser.add_argument(
        "exe",
        nargs="?",
        metavar="EXE",
        help="the launcher to test (default: build/windows-release/dplaunch.exe, built if "
        "missing)",
    )
    options = parser.parse_args()

    for given in (options.exe, options.tool_status, options.deploy):
        if given is not None and not os.path.isfile(given):
            print(f"scripts/wine-tests: no launcher at {given}", file=sys.stderr)
            sys.exit(2)
    exe = options.exe
    if exe is None:
        exe = os.path.join(ROOT, "build", "windows-release", "dplaunch.exe")
        if not os.path.isfile(exe):
            build("cmake", "--workflow", "--preset", "windows-release")
    stand_ins = options.stand_ins
    if stand_ins is None:
        # The stand-ins are test programs: built in a folder of the suite's
        # own, so the user's build keeps its settings.
        programs = os.path.join(ROOT, "build", "wine-tests", "programs")
        build("cmake", "--preset", "windows-tests", "-B", programs)
        build(
            "cmake",
            "--build",
            programs,
            "--target",
            "stand_ins",
            "handle_parent",
            "window_parent",
        )
        stand_ins = os.path.join(programs, "stand-ins")

    if options.x_display_file:
        display = read_display(options.x_display_file)
        if not display:
            print(f"wine-tests: {options.x_display_file} names no X display (:N)", file=sys.stderr)
            sys.exit(2)
        os.environ["DISPLAY"] = display

    settings = read_build_settings(exe)
    given = (options.exit_status, options.forward, options.file_text, options.wait_for_key)
    if settings is None and given == (None, None, None, None):
        print(f"wine-tests: {exe} has no version resource to read; taken for a default build")
    # What the launcher's record says, and what the options say instead.
    settings = dict(settings or table.PLAIN)
    told = {
        "exit_status": options.exit_status,
        "forward": options.forward and options.forward.upper(),
        "file_text": options.file_text,
        "wait": options.wait_for_key,
    }
    settings.update({rule: value for rule, value in told.items() if value is not None})
    level = read_execution_level(exe)
    tools = read_tools(exe)
    print(
        f"wine-tests: {describe_settings(settings)}, "
        f"execution level: {level}, tools: {' and '.join(tools.values())}",
        flush=True,
    )
    # The cases put one package's tools beside every launcher.
    for option, path in (("--tool-status", options.tool_status), ("--deploy", options.deploy)):
        theirs = read_tools(path) if path else tools
        if theirs != tools:
            print(
                f"wine-tests: {option} {path} starts {' and '.join(theirs.values())}, not the "
                f"tools of {exe}",
                file=sys.stderr,
            )
            sys.exit(2)
    tool_status_file_text = read_given_launcher(
        options.tool_status,
        "--tool-status",
        lambda settings: settings["exit_status"] == "tool",
        "tool-status build (DPLAUNCH_EXIT_STATUS=tool)",
    )
    deploy_file_text = read_given_launcher(
        options.deploy,
        "--deploy",
        lambda settings: settings["exit_status"] == "installer" and settings["forward"] == "ON",
        "deploy build (installer status, arguments passed on)",
    )

    def real_path(path):
        return os.path.realpath(path) if path else ""

    suite = wine_suite.Suite(
        exe=real_path(exe),
        stand_ins=real_path(stand_ins),
        exit_status=settings["exit_status"],
        forward=settings["forward"] == "ON",
        file_text=settings["file_text"],
        wait_for_key=settings["wait"],
        tools=tools,
        tool_status_exe=real_path(options.tool_status),
        tool_status_file_text=tool_status_file_text,
        deploy_exe=real_path(options.deploy),
        deploy_file_text=deploy_file_text,
        pattern=options.pattern,
        verbose=options.verbose,
        instance=options.instance or "",
        complete=options.complete,
        build_root=os.path.join(ROOT, "build"),
    )
    prefixes = [options.only] if options.only else ["win64", "win32"]
    modules = [f"test_{options.group}"] if options.group else wine_suite.MODULES
    sys.exit(wine_suite.run_suite(suite, prefixes, modules))


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        print("wine-tests: stopped", file=sys.stderr)
        sys.exit(130)

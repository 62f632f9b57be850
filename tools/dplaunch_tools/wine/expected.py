"""What a launcher is expected to write, built from its lines, with the
system's texts asked of the prefix under test; and what a terminal showed
of a console, as the text a person reads."""
import re

from dplaunch_tools.wine import harness


def start_lines(bits):
    return (
        b"Running dpinst depending on the underlying platform\r\n"
        b"We are on a %d-bit OS.\r\n" % bits
    )


def normal_run(bits, process=0, thread=None):
    """The six lines of a run without failure."""
    thread = process if thread is None else thread
    return (
        start_lines(bits)
        + b"CreateProcess succeeded\r\nProcess finished.\r\n"
        + b"Process exit code = 0x%X\r\nThread exit code = 0x%X\r\n" % (process, thread)
    )


def failed_start(suite, code, utf8=None):
    """The lines of a run whose tool could not be started, as a file gets
    them: the system's own text for CODE, its line break, and the report's.
    In UTF-8 when the launcher writes files so (UTF8, else the suite's
    launcher's), else a byte per unit."""
    utf8 = suite.file_text == "utf-8" if utf8 is None else utf8
    # Every line feed as CR LF, the text's own too.
    text = (
        harness.system_text(suite, code, utf8=True).replace(b"\n", b"\r\n")
        if utf8
        else harness.system_text(suite, code)
    )
    return (
        start_lines(suite.prefix.bits)
        + b"ERROR: CreateProcess(): 0x%X: " % code
        + text
        + b"\r\nNo process created\r\n"
    )


def on_console(expected):
    """What a terminal shows of lines that a console got: no CR, since the
    terminal adds its own to each line feed."""
    return expected.replace(b"\r", b"")


def failed_start_on_console(suite, code):
    return on_console(
        start_lines(suite.prefix.bits)
        + b"ERROR: CreateProcess(): 0x%X: " % code
        + harness.system_text(suite, code, utf8=True)
        + b"\r\nNo process created\r\n"
    )


CURSOR_FORWARD = re.compile(rb"\x1b\[(\d*)C")
CSI = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]")
OSC = re.compile(rb"\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)")


def console_text(shown):
    """What a terminal showed, as plain text: a cursor moved forward as the
    blanks it stands for, every other control sequence (CSI, such as Wine's
    cursor hiding and erasing to the line's end at write boundaries, and
    OSC) dropped, and no CR."""
    text = CURSOR_FORWARD.sub(lambda match: b" " * int(match.group(1) or 1), shown)
    text = CSI.sub(b"", text)
    text = OSC.sub(b"", text)
    return text.replace(b"\r", b"")


def as_screen(lines, columns):
    """What a console window of COLUMNS columns shows of LINES (UTF-8, each
    ending in a line feed), as its screen is read: a line longer than the
    window goes on in the rows below, and each row is kept without its
    trailing blanks."""
    rows = []
    for line in lines.decode("utf-8").split("\n")[:-1]:
        rows.extend(line[at : at + columns].rstrip(" ") for at in range(0, len(line), columns))
        if not line:
            rows.append("")
    return "".join(row + "\n" for row in rows).encode("utf-8")


def difference(expected, actual):
    """Where two outputs part, in one line."""
    at = next(
        (i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
        min(len(expected), len(actual)),
    )
    start = max(0, at - 16)
    return (
        f"output differs at byte {at}: expected {expected[start:at + 24]!r}, "
        f"got {actual[start:at + 24]!r}"
    )

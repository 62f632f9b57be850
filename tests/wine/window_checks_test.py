"""The window cases' own checks, on records that the windowed parent could
write, and no Wine: a screen that differs anywhere, a wrong status after the
key, a missing wait and a missing width each fail; the record of a run as
expected passes; and the screen expected of lines, row by row."""

import types
import unittest

from dplaunch_tools.wine import expected
from dplaunch_tools.wine.suite import load_cases
from dplaunch_tools.wine.wine_case import WineCase

test_windows = load_cases("test_windows")

LINES = b"We are on a 64-bit OS.\nNo process created\n"
SOUND = [
    "waited=yes",
    "columns=80",
    "screen=We are on a 64-bit OS.",
    "screen=No process created",
    "screen=Press any key to close this window.",
    "status=0x0",
]


def changed(record, old, new):
    return [new if line == old else line for line in record]


class WindowChecks(unittest.TestCase):
    def setUp(self):
        WineCase.suite = types.SimpleNamespace(wait_for_key="after-failure", exit_status="zero")
        self.addCleanup(setattr, WineCase, "suite", None)
        self.case = test_windows.ConsoleWindows("test_no_wait")

    def test_wrong_records_fail(self):
        rows = [
            ("an earlier line differs", changed(SOUND, "screen=No process created", "screen=No")),
            (
                "a line is missing",
                [line for line in SOUND if line != "screen=We are on a 64-bit OS."],
            ),
            ("the wait line is missing", SOUND[:4] + SOUND[5:]),
            ("the status after the key differs", changed(SOUND, "status=0x0", "status=0x2")),
            ("no status", SOUND[:5]),
            ("no wait", changed(SOUND, "waited=yes", "waited=no")),
            ("no width", changed(SOUND, "columns=80", "columns=0")),
            ("wrapped at another width", changed(SOUND, "columns=80", "columns=10")),
        ]
        for name, record in rows:
            with self.subTest(name), self.assertRaises(AssertionError):
                self.case.expect_screen(record, LINES)

    def test_sound_record_passes(self):
        self.case.expect_screen(SOUND, LINES)

    def test_status_follows_the_build(self):
        """A launcher whose status follows the failure ends with its code."""
        WineCase.suite.exit_status = "tool"
        with self.assertRaises(AssertionError):
            self.case.expect_screen(SOUND, LINES)
        self.case.expect_screen(changed(SOUND, "status=0x0", "status=0x2"), LINES)


if __name__ == "__main__":
    unittest.main()


class AsScreen(unittest.TestCase):
    def test_rows(self):
        """A line is cut into rows of the window's width, each kept without
        its trailing blanks, as the parent reads them; an empty line is an
        empty row."""
        rows = [
            ("short", b"abc\n", 10, b"abc\n"),
            ("exactly the width", b"abcde\n", 5, b"abcde\n"),
            ("wrapped", b"abcdefg\n", 5, b"abcde\nfg\n"),
            ("wrapped right after a blank", b"abcd efg\n", 5, b"abcd\nefg\n"),
            ("an empty line", b"a\n\nb\n", 5, b"a\n\nb\n"),
            (
                "letters beyond ASCII",
                "\u0414\u0440\u0430\u0439\n".encode(),
                2,
                "\u0414\u0440\n\u0430\u0439\n".encode(),
            ),
        ]
        for name, lines, columns, want in rows:
            with self.subTest(name):
                self.assertEqual(expected.as_screen(lines, columns), want)

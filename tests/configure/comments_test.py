"""A launcher's Comments, as the build composes them and as scripts/inspect
and the Wine suite read them back: each tool name whole after its label,
whatever it holds, and the other settings' words without them, so that no
name can pass for a setting; and what the build writes reads back as the
settings it was built with."""
import re
import unittest

from dplaunch_tools.settings import comments as launcher_comments
from dplaunch_tools.settings import table

SETTINGS = [tool.setting for tool in table.TOOLS]


class ReadTools(unittest.TestCase):
    def test_rows(self):
        rows = [
            ("no Comments", "", ("dpinst64.exe", "dpinst86.exe"), []),
            (
                "settings alone",
                "exit status: tool; waits for a key",
                ("dpinst64.exe", "dpinst86.exe"),
                ["exit status: tool", "waits for a key"],
            ),
            (
                "both tools after the settings",
                "waits for a key; 64-bit tool: x64\\DPInst.exe; 32-bit tool: x86\\DPInst.exe",
                ("x64\\DPInst.exe", "x86\\DPInst.exe"),
                ["waits for a key"],
            ),
            (
                "the 32-bit tool alone",
                "32-bit tool: dpinst32.exe",
                ("dpinst64.exe", "dpinst32.exe"),
                [],
            ),
            (
                "names that hold the separator and a setting's words",
                "exit status: tool; 64-bit tool: a; waits for a key; b.exe; "
                "32-bit tool: c; arguments passed on.exe",
                ("a; waits for a key; b.exe", "c; arguments passed on.exe"),
                ["exit status: tool"],
            ),
            (
                "the ARM64 tool after the others",
                "waits for a key; 64-bit tool: a.exe; ARM64 tool: arm64\\b.exe",
                ("a.exe", "dpinst86.exe", "arm64\\b.exe"),
                ["waits for a key"],
            ),
            (
                "letters beyond ASCII and blanks",
                "64-bit tool: 64 Bit Установщик.exe",
                ("64 Bit Установщик.exe", "dpinst86.exe"),
                [],
            ),
        ]
        for name, comments, tools, words in rows:
            with self.subTest(name):
                self.assertEqual(launcher_comments.read_tools(comments), dict(zip(SETTINGS, tools)))
                # None but the launcher's own: no ARM64 tool where none is named.
                self.assertEqual(len(launcher_comments.read_tools(comments)), len(tools))
                self.assertEqual(launcher_comments.read_setting_words(comments), words)


def stored_text(value):
    """The text that the resource compiler stores for VALUE, a version
    resource's VALUE line: its literal with every \\xHHHH escape read."""
    literal = re.fullmatch(r'      VALUE "Comments", L?"(.*)"\n', value).group(1)
    return re.sub(r"\\x([0-9A-F]{4})", lambda match: chr(int(match.group(1), 16)), literal)


class ComposeComments(unittest.TestCase):
    def test_composed_reads_back(self):
        """Every setting the build names reads back as given, in the narrow
        form where no tool is named and the wide one where one is."""
        rows = [
            ("the deploy build", ("installer", True, "utf-8", "asInvoker", "never"), False),
            ("a tool build that waits", ("tool", False, "latin1", "asInvoker", "always"), False),
            (
                "the person's build",
                ("zero", False, "latin1", "requireAdministrator", "after-failure"),
                False,
            ),
            ("tools in subfolders", ("zero", False, "latin1", "asInvoker", "never"), True),
            ("every setting", ("tool", True, "utf-8", "highestAvailable", "always"), True),
        ]
        tools = ('x64\\DPInst \u0416 "1".exe', "x86\\DPInst.exe")
        for name, (status, forward, file_text, level, wait), named in rows:
            with self.subTest(name):
                rules = {
                    "exit_status": status,
                    "forward": "ON" if forward else "OFF",
                    "file_text": file_text,
                    "level": level,
                    "wait": wait,
                }
                words = launcher_comments.compose_words(rules)
                given = tools if named else launcher_comments.DEFAULTS
                value = launcher_comments.compose_value(words, dict(zip(SETTINGS, given)))
                self.assertEqual(value.startswith('      VALUE "Comments", L"'), named)
                text = stored_text(value)
                self.assertEqual(launcher_comments.read_build_settings(text), rules)
                self.assertEqual(launcher_comments.read_tools(text), dict(zip(SETTINGS, given)))
                self.assertEqual(level != "asInvoker", f"execution level: {level}" in text)

    def test_defaults_give_no_comments(self):
        words = launcher_comments.compose_words(table.PLAIN)
        defaults = dict(zip(SETTINGS, launcher_comments.DEFAULTS))
        self.assertEqual(launcher_comments.compose_value(words, defaults), "")


if __name__ == "__main__":
    unittest.main()

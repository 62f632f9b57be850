"""Reading the tool names from a launcher's Comments: each name whole after
its label, whatever it holds, and the other settings' words without them,
so that no name can pass for a setting."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))

import tool_names  # noqa: E402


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
                "letters beyond ASCII and blanks",
                "64-bit tool: 64 Bit Установщик.exe",
                ("64 Bit Установщик.exe", "dpinst86.exe"),
                [],
            ),
        ]
        for name, comments, tools, words in rows:
            with self.subTest(name):
                self.assertEqual(tool_names.read_tools(comments), tools)
                self.assertEqual(tool_names.read_setting_words(comments), words)


if __name__ == "__main__":
    unittest.main()

"""scripts/inspect says how each launcher was built and when it waits for a
key, read from the file: inspect_test.py SOURCE DEFAULT DEPLOY ALWAYS PLAIN
SUBFOLDERS ARM64, the default and deploy launchers, one built to wait
always, one with every default that the version resource shows (so no
Comments), one built with the tools in subfolders, and one with an ARM64
tool."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE = ""
LAUNCHERS = {}


class Inspect(unittest.TestCase):
    def test_settings_and_wait(self):
        defaults = ["64-bit tool: dpinst64.exe", "32-bit tool: dpinst86.exe"]
        rows = [
            (
                "default",
                "execution level: requireAdministrator; waits for a key after a failure",
                "after a failure",
                defaults,
            ),
            (
                "deploy",
                "exit status: 0, 3010 or 1603; arguments passed on; files and pipes: UTF-8",
                "never",
                defaults,
            ),
            (
                "always",
                "execution level: requireAdministrator; waits for a key",
                "always",
                defaults,
            ),
            ("plain", "the default", "never", defaults),
            (
                "subfolders",
                "execution level: requireAdministrator; waits for a key after a failure; "
                "64-bit tool: x64\\DPInst.exe; 32-bit tool: x86\\DPInst.exe",
                "after a failure",
                ["64-bit tool: x64\\DPInst.exe", "32-bit tool: x86\\DPInst.exe"],
            ),
            (
                "arm64",
                "execution level: requireAdministrator; waits for a key after a failure; "
                "ARM64 tool: arm64\\DPInst.exe",
                "after a failure",
                defaults + ["ARM64 tool: arm64\\DPInst.exe"],
            ),
        ]
        for name, settings, wait, tools in rows:
            with self.subTest(name):
                result = subprocess.run(
                    [f"{SOURCE}/scripts/inspect", LAUNCHERS[name]],
                    capture_output=True,
                    text=True,
                    check=False,
                )
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[2], f"settings: {settings}")
                self.assertEqual(lines[4], f"waits for a key: {wait}")
                # Named also where they are the defaults, which no Comments
                # name.
                self.assertEqual(lines[5 : 5 + len(tools)], tools)
                self.assertEqual(lines[5 + len(tools)], "version resource:")

                # Which Python reads it changes nothing of what it says.
                self.assertEqual(result.stderr, "")

    def test_use(self):
        """Help is asked for and answered with 0; wrong use is 2, kept apart
        from 1, a signature that does not hold."""
        rows = [
            ("--help", ["--help"], 0, "stdout"),
            ("-h", ["-h"], 0, "stdout"),
            ("no file", [], 2, "stderr"),
            ("two files", [LAUNCHERS["default"], LAUNCHERS["deploy"]], 2, "stderr"),
            ("an unknown option", ["--quiet", LAUNCHERS["default"]], 2, "stderr"),
        ]
        said = {
            "no file": "inspect: no file given; give one launcher file",
            "two files": "inspect: 2 files given; give one launcher file",
            "an unknown option": "inspect: no option --quiet",
        }
        for name, arguments, status, stream in rows:
            with self.subTest(name):
                result = subprocess.run(
                    [f"{SOURCE}/scripts/inspect", *arguments],
                    capture_output=True,
                    text=True,
                    check=False,
                )
                self.assertEqual(result.returncode, status)
                shown = result.stdout if stream == "stdout" else result.stderr
                if status == 0:
                    self.assertTrue(shown.startswith("inspect [--verbose] FILE: "), shown)
                else:
                    self.assertEqual(shown.split("\n\n", 1)[0], said[name])
                    self.assertTrue(
                        shown.split("\n\n", 1)[1].startswith("inspect [--verbose] FILE: "),
                        shown,
                    )

    def test_files_that_are_no_launcher(self):
        """What is wrong with a file, in one line of inspect's own words,
        with status 2: never a traceback or a library's message."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        header = bytearray(b"MZ" + bytes(62))
        header[0x3C:0x40] = (64).to_bytes(4, "little")
        files = {
            "two.exe": b"MZ",
            "notes.txt": b"hello",
            "empty.exe": b"",
            "no-pe.exe": b"MZ" + bytes(200),
            "cut.exe": bytes(header) + b"PE\0\0",
        }
        with open(LAUNCHERS["default"], "rb") as stream:
            launcher = stream.read()
        # A lone surrogate in a version resource's key.
        key = "Comments".encode("utf-16-le")
        files["bad-key.exe"] = launcher.replace(key, b"\x00\xd8" + key[2:], 1)
        # No Windows loads these: a count of sections past its limit, and a
        # file cut short inside its last section.
        (pe,) = struct.unpack_from("<I", launcher, 0x3C)
        sections = bytearray(launcher)
        struct.pack_into("<H", sections, pe + 6, 65535)
        files["sections.exe"] = bytes(sections)
        files["cut-section.exe"] = launcher[: len(launcher) - 100]
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as stream:
                stream.write(data)
        rows = [
            ("two.exe", " is 2 bytes, too short for a launcher"),
            ("notes.txt", " is not a Windows program: it does not begin as one (MZ)"),
            ("empty.exe", " is not a Windows program: it does not begin as one (MZ)"),
            (
                "no-pe.exe",
                " is no launcher that can be read: no Windows program: its MZ header points "
                "to no PE header",
            ),
            (
                "cut.exe",
                " is no launcher that can be read: its headers point to byte 88, and the file "
                "ends at byte 68",
            ),
            (
                "bad-key.exe",
                " is no launcher that can be read: it holds a text that cannot be decoded",
            ),
            (
                "sections.exe",
                " is no launcher that can be read: its header gives 65535 sections; Windows "
                "loads at most 96",
            ),
            (
                "cut-section.exe",
                " is no launcher that can be read: its section .reloc runs past the end of the "
                "file",
            ),
            ("absent.exe", ": no such file"),
            ("", " is a folder; give a launcher file, such as dplaunch.exe"),
        ]
        for name, said in rows:
            with self.subTest(name or "a folder"):
                path = os.path.join(folder, name) if name else folder
                result = subprocess.run(
                    [f"{SOURCE}/scripts/inspect", path],
                    capture_output=True,
                    text=True,
                    check=False,
                )
                self.assertEqual(
                    (result.returncode, result.stdout, result.stderr),
                    (2, "", f"inspect: {path}{said}\n"),
                )

    def test_manifest_that_is_no_xml(self):
        """Where the manifest breaks, in inspect's words and where to look."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(LAUNCHERS["default"], "rb") as stream:
            launcher = stream.read()
        path = os.path.join(folder, "manifest.exe")
        with open(path, "wb") as stream:
            stream.write(launcher.replace(b"<assembly", b"<assembly<", 1))
        result = subprocess.run(
            [f"{SOURCE}/scripts/inspect", path], capture_output=True, text=True, check=False
        )
        self.assertEqual((result.returncode, result.stdout), (2, ""))
        self.assertRegex(
            result.stderr,
            rf"\Ainspect: {re.escape(path)} is no launcher that can be read: a manifest that is "
            r"no XML \(from line \d+, column \d+\)\n\Z",
        )

    def test_verbose_names_the_python(self):
        """--verbose says which Python read the file, and nothing else
        changes."""
        result = subprocess.run(
            [f"{SOURCE}/scripts/inspect", "--verbose", LAUNCHERS["default"]],
            capture_output=True,
            text=True,
            check=False,
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stderr, r"\Ainspect: (.+ lacks .+; )?reading with \S+\n\Z")
        plain = subprocess.run(
            [f"{SOURCE}/scripts/inspect", LAUNCHERS["default"]],
            capture_output=True,
            text=True,
            check=False,
        )
        self.assertEqual(result.stdout, plain.stdout)


if __name__ == "__main__":
    SOURCE = sys.argv[1]
    names = ("default", "deploy", "always", "plain", "subfolders", "arm64")
    LAUNCHERS = dict(zip(names, sys.argv[2:8]))
    unittest.main(argv=sys.argv[:1])

"""scripts/lint on a small tree of its own with the project's style settings:
silent and 0 on clean files, and 1 naming the file for each kind of finding,
whether the file's language is told by its ending or by its #! line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETTINGS = [".clang-format", "pyproject.toml", "setup.cfg", ".shellcheckrc"]
CLEAN = {
    "tool.cpp": "int main() { return 0; }\n",
    "helper.py": 'def read_name(path):\n    return path + ".txt"\n',
    "lib.sh": '# shellcheck shell=bash\nsay() {\n  echo "$1"\n}\n',
    "run-it": '#!/usr/bin/env bash\nset -eu\necho "$HOME"\n',
    "show": "#!/usr/bin/env python3\nprint(1)\n",
    "notes.txt": "echo $1 = {  'a':1}\n",
}


class LintTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tree)
        for name in SETTINGS:
            shutil.copy(os.path.join(ROOT, name), self.tree)
        for name, text in CLEAN.items():
            self.write(name, text)
        self.git("init", "-q")
        self.git("add", ".")

    def write(self, name, text):
        with open(os.path.join(self.tree, name), "w", encoding="utf-8") as stream:
            stream.write(text)

    def git(self, *arguments):
        subprocess.run(["git", *arguments], cwd=self.tree, check=True)

    def lint(self):
        return subprocess.run(
            [os.path.join(ROOT, "scripts", "lint"), self.tree],
            capture_output=True,
            text=True,
            check=False,
        )

    def test_clean_tree(self):
        result = self.lint()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_findings(self):
        rows = [
            ("a Python function in CapWords", "names.py", "def ReadName(path):\n    return 1\n"),
            (
                "a Python method in CapWords",
                "kind.py",
                "class A:\n    def Say(self):\n        pass\n",
            ),
            (
                "a Python variable in CapWords",
                "var.py",
                "def f():\n    Name = 1\n    return Name\n",
            ),
            ("an unformatted Python file", "loose.py", "x = {  'a':1}\n"),
            ("a Python script without .py", "check", "#!/usr/bin/env python3\nx = {  'a':1}\n"),
            ("a shell finding in a .sh file", "bad.sh", "#!/bin/sh\necho $1\n"),
            ("a shell finding in a script without .sh", "go", "#!/usr/bin/env bash\necho $1\n"),
            ("a sh script without .sh", "go-sh", "#!/bin/sh\ncd $1\n"),
            (
                "a shell function in camelCase",
                "camel.sh",
                '# shellcheck shell=bash\nmyFunc() {\n  echo "$1"\n}\n',
            ),
            (
                "a shell function with the keyword, in CapWords",
                "keyword.sh",
                '# shellcheck shell=bash\nfunction SayIt {\n  echo "$1"\n}\n',
            ),
            (
                "a shell function in CapWords with a blank before its parentheses",
                "spaced.sh",
                '# shellcheck shell=bash\nSayIt () {\n  echo "$1"\n}\n',
            ),
            (
                "an indented shell function with a capital",
                "inner.sh",
                '# shellcheck shell=bash\nif true; then\n  say_It() { echo "$1"; }\nfi\n',
            ),
            ("an unformatted C++ file", "loose.cpp", "int  main(){return 0;}\n"),
            ("an unformatted C++ header", "loose.h", "int  f();\n"),
        ]
        for name, file, text in rows:
            with self.subTest(name):
                self.write(file, text)
                if file == "go":
                    # A script is run, so it is tracked as one.
                    self.git("add", file)
                result = self.lint()
                os.remove(os.path.join(self.tree, file))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(file, result.stdout + result.stderr)

    def test_one_shell_file(self):
        """A tree with a single shell file has it checked too."""
        for name in ("lib.sh", "run-it"):
            os.remove(os.path.join(self.tree, name))
            self.git("rm", "-q", "--cached", name)
        self.write("only.sh", "#!/bin/sh\necho $1\n")
        result = self.lint()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("only.sh", result.stdout + result.stderr)

    def test_tracked_file_removed_from_the_work_tree(self):
        """A file still in the index but gone from the work tree is no
        file to check."""
        os.remove(os.path.join(self.tree, "helper.py"))
        result = self.lint()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_snake_case_shell_functions_taken(self):
        self.write(
            "names.sh",
            '# shellcheck shell=bash\nread_name() {\n  echo "$1"\n}\n'
            'function say_it {\n  echo "$1"\n}\n_hidden () { :; }\n',
        )
        result = self.lint()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_unittest_names_kept(self):
        self.write(
            "case_test.py",
            "import unittest\n\n\nclass T(unittest.TestCase):\n"
            "    def setUp(self):\n        pass\n\n    def tearDown(self):\n        pass\n",
        )
        result = self.lint()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class TidyNamesTest(unittest.TestCase):
    """clang-tidy with the project's settings refuses C++ names in any case
    but the project's own, and takes the Windows API's spellings."""

    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tree)
        shutil.copy(os.path.join(ROOT, ".clang-tidy"), self.tree)

    def tidy(self, text):
        path = os.path.join(self.tree, "names.cpp")
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(text)
        return subprocess.run(
            ["clang-tidy", "--quiet", path, "--", "-std=c++17"],
            capture_output=True,
            text=True,
            check=False,
        )

    def test_names(self):
        """Each naming rule of the settings, broken alone: a rule misspelt
        or dropped there is taken silently by clang-tidy, and fails here."""
        rows = [
            ("function", "int bad_name() { return 0; }\n", "bad_name"),
            ("variable", "int F() {\n  int Count = 1;\n  return Count;\n}\n", "Count"),
            ("parameter", "int F(int the_count) { return the_count; }\n", "the_count"),
            ("member", "struct Outcome {\n  int Exit_code;\n};\n", "Exit_code"),
            ("struct", "struct outcome {\n  int code;\n};\n", "outcome"),
            ("union", "union value {\n  int number;\n};\n", "value"),
            ("enum", "enum rule { kNever };\n", "rule"),
            ("enum constant", "enum Rule { Never };\nRule F() { return Never; }\n", "Never"),
            ("typedef", "typedef int count_t;\n", "count_t"),
            (
                "type template parameter",
                "template <typename value_type> value_type F(value_type v) { return v; }\n",
                "value_type",
            ),
            (
                "global constant",
                "static const int limit = 1;\nint F() { return limit; }\n",
                "limit",
            ),
            (
                "static constant",
                "int F() {\n  static const int limit = 1;\n  return limit;\n}\n",
                "limit",
            ),
            (
                "constexpr variable",
                "int F() {\n  constexpr int limit = 1;\n  return limit;\n}\n",
                "limit",
            ),
            ("macro definition", "#define kLimit 1\n", "kLimit"),
        ]
        for kind, text, bad in rows:
            with self.subTest(kind):
                result = self.tidy(text)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(f"invalid case style for {kind} '{bad}'", result.stdout)

    def test_project_and_platform_names_taken(self):
        result = self.tidy(
            "#define DPLAUNCH_LIMIT 2\n"
            "typedef unsigned long DWORD;\n"
            "struct STARTUPINFOW {\n  DWORD cb;\n  DWORD dwFlags;\n};\n"
            "struct INPUT_RECORD {\n  DWORD EventType;\n};\n"
            "struct LaunchOutcome {\n  DWORD exitCode;\n};\n"
            "template <typename Value> Value Keep(Value value) { return value; }\n"
            "constexpr DWORD kSteps = DPLAUNCH_LIMIT;\n"
            "enum KeyWaitRule { kKeyWaitNever };\n"
            "static const DWORD kLimit = 1;\n"
            "DWORD ReadInstallerExitCode(DWORD toolExitCode, STARTUPINFOW* lpStartupInfo) {\n"
            "  const DWORD flags = toolExitCode + kLimit + lpStartupInfo->cb;\n"
            "  return flags + static_cast<DWORD>(kKeyWaitNever);\n}\n"
        )
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

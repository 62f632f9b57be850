"""The system's texts in the user's language, byte for byte, to a file and
on a console. Wine takes the language from the locale when its server
starts, so each language runs on a server of its own."""
import os
import subprocess

from dplaunch_tools.wine import expected, harness
from dplaunch_tools.wine.checks import check_tool_fails
from dplaunch_tools.wine.wine_case import WineCase

# Each language, what its texts must hold for the case to prove anything
# (latin1: a letter from U+0080 to U+00FF, which stays that byte; beyond:
# letters past U+00FF, each unit a "?"), and the code whose text a console
# shows, if any (2: the tool is missing, 193: it is not a program).
LANGUAGES = [
    ("pt_PT.UTF-8", "latin1", None),
    ("de_DE.UTF-8", "latin1", 193),
    ("ru_RU.UTF-8", "beyond", 2),
]


def is_generated(language):
    wanted = language.lower().replace("utf-8", "utf8")
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=False).stdout
    return wanted in {line.lower().replace("utf-8", "utf8") for line in listed.split()}


class SystemLanguages(WineCase):
    def test_languages(self):
        for language, kind, console_code in LANGUAGES:
            label = language.split(".")[0]
            if not any(
                self.suite.wanted(name) for name in self.case_names(label, kind, console_code)
            ):
                continue
            with harness.in_language(self.suite.prefix, language):
                ran = check_tool_fails(self, "missing", label) + check_tool_fails(
                    self, "broken", label
                )
                if console_code is not None:
                    self.check_console_text(language, label, console_code)
            if ran == 2:
                self.check_letters(label, kind)

    @staticmethod
    def case_names(label, kind, console_code):
        names = [
            f"tool missing ({label})",
            f"tool not a program ({label})",
            f"system texts in {label} hold {describe_letters(kind)}",
        ]
        if console_code is not None:
            names.append(
                f"console shows the {label} text of code {console_code} in its own letters"
            )
        return names

    def check_letters(self, label, kind):
        for (name,) in self.rows([(f"system texts in {label} hold {describe_letters(kind)}",)]):
            with self.subTest(name):
                texts = b"".join(
                    read_bytes(os.path.join(self.suite.cases_dir, folder, "out.bin"))
                    for folder in (f"tool-missing-{label}", f"tool-not-a-program-{label}")
                )
                # A byte per unit, "?" beyond U+00FF; or every letter in UTF-8.
                utf8 = self.suite.file_text == "utf-8"
                letters = [ord(letter) for letter in texts.decode("utf-8" if utf8 else "latin-1")]
                if kind == "latin1" and not any(0x80 <= letter <= 0xFF for letter in letters):
                    self.fail("no letter from U+0080 to U+00FF in the texts")
                beyond = any(letter > 0xFF for letter in letters) if utf8 else b"?" in texts
                if kind == "beyond" and not beyond:
                    self.fail("no letter beyond U+00FF")

    def check_console_text(self, language, label, code):
        """On a terminal, the error line for CODE shows the system's own
        letters, whatever the console's code page; the text is read from
        the same prefix."""
        name = f"console shows the {label} text of code {code} in its own letters"
        for (name,) in self.rows([(name,)]):
            with self.subTest(name):
                if not is_generated(language):
                    self.fail(f"locale {language} is not generated (scripts/test generates it)")
                folder = self.package(f"console-text-{label}-{code}")
                tool = os.path.join(folder, self.tool_file)
                if code == 2:
                    os.remove(tool)
                else:
                    harness.break_file(tool)
                run = self.launch(folder, how="console")
                want = expected.failed_start_on_console(self.suite, code)
                if not any(byte >= 0x80 for byte in want):
                    self.fail("the text holds no letter beyond ASCII")
                run.output = expected.console_text(run.output)
                self.expect_run(run, want)


def describe_letters(kind):
    return "latin1 letters" if kind == "latin1" else "letters beyond Latin-1"


def read_bytes(path):
    try:
        with open(path, "rb") as stream:
            return stream.read()
    except FileNotFoundError:
        return b""

"""Logs that lose no letter: a launcher that writes UTF-8 to files and
pipes, redirected as a deployment script redirects it, in languages whose
letters lie beyond Latin-1."""
import os

from dplaunch_tools.wine import expected, harness
from dplaunch_tools.wine.wine_case import WineCase

LANGUAGES = ["ru_RU.UTF-8", "zh_CN.UTF-8"]


class Utf8Logs(WineCase):
    def setUp(self):
        if self.suite.file_text == "utf-8":
            self.launcher = self.suite.exe
        elif self.suite.deploy_file_text == "utf-8":
            self.launcher = self.suite.deploy_exe
        else:
            self.rule_out(
                "they need a launcher that writes UTF-8 to files and pipes, as EXE or --deploy EXE3"
            )

    def test_system_texts(self):
        rows = [
            (f"UTF-8 log of the {language.split('.')[0]} text of code 2 to a {how}", language, how)
            for language in LANGUAGES
            for how in ("file", "pipe")
        ]
        for language in LANGUAGES:
            wanted = [row for row in self.rows(rows) if row[1] == language]
            if not wanted:
                continue
            with harness.in_language(self.suite.prefix, language):
                for name, _, how in wanted:
                    with self.subTest(name):
                        self.check_log(language, how)

    def check_log(self, language, how):
        folder = self.package(f"utf8-log-{language.split('.')[0]}-{how}", self.launcher)
        os.remove(os.path.join(folder, self.tool_file))
        run = self.launch(folder, how=how)
        want = expected.failed_start(self.suite, 2, utf8=True)
        if not any(ord(letter) > 0xFF for letter in want.decode("utf-8")):
            self.fail(f"the {language} text holds no letter beyond Latin-1")
        # The status follows the launcher's rule; the lines are the point.
        self.expect_run(run, want, status=run.status)

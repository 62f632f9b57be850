"""The source time as the build runs it: SOURCE_DATE_EPOCH taken in
ASCII digits alone, anything else refused with the script's own line and
no traceback; and the time file written only when its time changes, so
that what depends on it is made again only then."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

MODULE = "dplaunch_tools.release.source_time"
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")


def run(epoch, *arguments):
    env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
    return subprocess.run(
        [sys.executable, "-m", MODULE, SOURCE, *arguments],
        env=env,
        capture_output=True,
        text=True,
        check=False,
    )


class SourceTimeTest(unittest.TestCase):
    def test_epoch(self):
        rows = [
            ("seconds", "1700000000", True),
            ("a sign", "+1700000000", False),
            ("a minus", "-1", False),
            ("underscores", "1_700_000_000", False),
            ("letters", "abc", False),
            ("a superscript digit", "\u00b2", False),
            ("an Arabic-Indic digit", "\u0663", False),
            ("a blank before", " 17", False),
            ("a blank after", "17 ", False),
            ("a fraction", "1.5", False),
            ("hexadecimal", "0x10", False),
        ]
        for name, epoch, taken in rows:
            with self.subTest(name):
                result = run(epoch)
                if taken:
                    self.assertEqual((result.returncode, result.stdout), (0, f"{epoch}\n"))
                    continue
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(
                    result.stderr,
                    f"dplaunch: SOURCE_DATE_EPOCH is '{epoch}'; it must be a count of seconds, "
                    "in ASCII digits\n",
                )

    def test_empty_epoch_ignored(self):
        """An empty SOURCE_DATE_EPOCH is none: the commit's time is taken."""
        committed = subprocess.run(
            ["git", "-C", SOURCE, "log", "-1", "--format=%ct"],
            capture_output=True,
            text=True,
            check=True,
        ).stdout
        result = run("")
        self.assertEqual((result.returncode, result.stdout), (0, committed))

    def test_uncommitted_changes_warned_of(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        os.makedirs(os.path.join(folder, "cmake"))
        for name, text in (("cmake/commit-time.txt", "$Format:%ct$\n"), ("README.md", "a\n")):
            with open(os.path.join(folder, name), "w", encoding="ascii") as stream:
                stream.write(text)
        env = dict(
            os.environ,
            GIT_AUTHOR_DATE="@1700000000 +0000",
            GIT_COMMITTER_DATE="@1700000000 +0000",
            GIT_AUTHOR_NAME="t",
            GIT_AUTHOR_EMAIL="t@example.invalid",
            GIT_COMMITTER_NAME="t",
            GIT_COMMITTER_EMAIL="t@example.invalid",
        )
        for command in (["init", "-q"], ["add", "."], ["commit", "-qm", "one"]):
            subprocess.run(["git", "-C", folder, *command], env=env, check=True)
        env.pop("SOURCE_DATE_EPOCH", None)

        def time_of(tree):
            return subprocess.run(
                [sys.executable, "-m", MODULE, tree],
                env={k: v for k, v in env.items() if k != "SOURCE_DATE_EPOCH"},
                capture_output=True,
                text=True,
                check=False,
            )

        clean = time_of(folder)
        self.assertEqual((clean.returncode, clean.stdout, clean.stderr), (0, "1700000000\n", ""))
        with open(os.path.join(folder, "README.md"), "a", encoding="ascii") as stream:
            stream.write("b\n")
        # A file git does not track is no change of the release.
        with open(os.path.join(folder, "notes.txt"), "w", encoding="ascii") as stream:
            stream.write("c\n")
        changed = time_of(folder)
        self.assertEqual((changed.returncode, changed.stdout), (0, "1700000000\n"))
        self.assertEqual(
            changed.stderr,
            f"dplaunch: warning: 1 file of {folder} differs from the last commit; the release "
            "carries that commit's time all the same\n",
        )

    def test_time_file_written_only_when_its_time_changes(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "source-time.txt")
        self.assertEqual(run("1700000000", path).returncode, 0)
        first = os.stat(path)
        self.assertEqual(run("1700000000", path).returncode, 0)
        again = os.stat(path)
        self.assertEqual((again.st_ino, again.st_mtime_ns), (first.st_ino, first.st_mtime_ns))
        self.assertEqual(run("1700000001", path).returncode, 0)
        with open(path, encoding="ascii") as stream:
            self.assertEqual(stream.read(), "1700000001\n")


if __name__ == "__main__":
    unittest.main()

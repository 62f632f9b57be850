"""Every command in scripts/ answers --help and -h with its usage on
standard output and status 0, before it does anything else."""

import os
import subprocess
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


class ScriptsHelp(unittest.TestCase):
    def test_each_command_answers_help(self):
        commands = sorted(
            name
            for name in os.listdir(SCRIPTS)
            if os.path.isfile(os.path.join(SCRIPTS, name))
            and os.access(os.path.join(SCRIPTS, name), os.X_OK)
        )
        self.assertIn("test", commands)
        for name in commands:
            for option in ("--help", "-h"):
                with self.subTest(f"{name} {option}"):
                    result = subprocess.run(
                        [os.path.join(SCRIPTS, name), option],
                        stdin=subprocess.DEVNULL,
                        capture_output=True,
                        text=True,
                        timeout=60,
                        check=False,
                    )
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    self.assertIn(name, result.stdout.splitlines()[0])


if __name__ == "__main__":
    unittest.main()

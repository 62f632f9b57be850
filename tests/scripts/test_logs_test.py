"""scripts/test in a tree of its own, stopped at its first step (the
packages, stood in for): the logs of an earlier run are gone by then, so a
run stopped early shows no earlier run's result as its own."""

import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# Stops the run where the packages are set up.
PACKAGES = "ensure_packages() { exit 3; }\nensure_locales() { :; }\n"


class EarlierLogs(unittest.TestCase):
    def test_gone_before_the_first_step(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        for path in ("scripts/test", "scripts/lib/usage.sh"):
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, path), os.path.join(folder, path))
        with open(os.path.join(folder, "scripts/lib/packages.sh"), "w", encoding="ascii") as stream:
            stream.write(PACKAGES)
        logs = os.path.join(folder, "build", "test")
        os.makedirs(logs)
        for name in ("host-tests.log", "windows-tests.log"):
            with open(os.path.join(logs, name), "w", encoding="ascii") as stream:
                stream.write("100% tests passed\n")
        result = subprocess.run(
            [os.path.join(folder, "scripts", "test")],
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
            check=False,
        )
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(os.listdir(logs), [])


if __name__ == "__main__":
    unittest.main()

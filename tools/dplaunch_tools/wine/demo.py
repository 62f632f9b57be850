"""python3 -m dplaunch_tools.wine.demo PACKAGE: runs dplaunch.exe in the
folder PACKAGE under Wine, first on a 64-bit and then on a 32-bit Windows,
in the prefixes the Wine suite makes (build/wine), and shows what it wrote
and its exit status. The stand-ins for the tool end with code 0 on the
64-bit Windows and 3 on the 32-bit one."""
import os
import subprocess
import sys

from dplaunch_tools.wine import harness
from dplaunch_tools.wine.suite import ROOT

# What each Windows's stand-in ends with, so that the two runs differ.
EXIT_CODES = {"win64": 0, "win32": 3}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    package = os.path.abspath(sys.argv[1])
    for name, code in EXIT_CODES.items():
        prefix = harness.new_prefix(name, os.path.join(ROOT, "build", "wine"))
        harness.start_server(prefix)
        try:
            print(f"\n== {name} Windows: {harness.windows_path(prefix, package)}> dplaunch.exe")
            sys.stdout.flush()
            result = subprocess.run(
                ["wine", "dplaunch.exe"],
                cwd=package,
                env=prefix.environment({"STAND_IN_EXIT_CODE": str(code)}),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                timeout=harness.RUN_SECONDS,
                check=False,
            )
            sys.stdout.buffer.write(result.stdout.replace(b"\r", b""))
            print(f"(exit status {result.returncode})")
        finally:
            harness.stop_server(prefix)


if __name__ == "__main__":
    main()

"""python3 -m dplaunch_tools.wine.demo PROGRAMS PACKAGE: lays out a sample
driver package in the folder PACKAGE, made anew, with the dplaunch.exe
that the build folder PROGRAMS holds and the stand-ins for its tools, and
runs it there under Wine, first on a 64-bit and then on a 32-bit Windows,
in the prefixes the Wine suite makes (build/wine), showing what it wrote
and its exit status. The stand-ins end with code 0 on the 64-bit Windows
and 3 on the 32-bit one."""
import os
import shutil
import subprocess
import sys

from dplaunch_tools.wine import harness
from dplaunch_tools.wine.suite import ROOT

# What each Windows's stand-in ends with, so that the two runs differ.
EXIT_CODES = {"win64": 0, "win32": 3}


def lay_out(programs, package):
    """The sample package: the launcher, and a stand-in under each default
    tool name."""
    shutil.rmtree(package, ignore_errors=True)
    os.makedirs(package)
    shutil.copy(os.path.join(programs, "dplaunch.exe"), package)
    for setting, tool in harness.DEFAULT_TOOLS.items():
        stand_in = harness.STAND_INS[setting]
        shutil.copy(os.path.join(programs, "stand-ins", stand_in), os.path.join(package, tool))
    print(f"Sample package: {package}")
    for name in sorted(os.listdir(package)):
        print(f"  {name} ({os.path.getsize(os.path.join(package, name))} bytes)")
    tools = " and ".join(harness.DEFAULT_TOOLS.values())
    print(
        f"\n{tools} here are stand-ins for the real tool: they\n"
        "end with code 0 on the 64-bit Windows and with 3 on the 32-bit one, so\n"
        "'Process exit code = 0x3' below is the stand-in's answer, not a failure."
    )


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    programs, package = (os.path.abspath(path) for path in sys.argv[1:])
    lay_out(programs, package)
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

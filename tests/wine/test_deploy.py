"""Unattended installs with a deploy launcher, as deployment tools run it:
a cmd script passes the tool's silent switches and reads the status from
%ERRORLEVEL%; so does an NSIS installer through ExecWait."""
import os
import shutil
import subprocess

from dplaunch_tools.wine.checks import check_arguments_passed_on, check_exit_status
from dplaunch_tools.wine.wine_case import WineCase

NSIS_SCRIPT = r"""Unicode true
OutFile "deployer.exe"
RequestExecutionLevel user
SilentInstall silent
Section
  SetOutPath "$EXEDIR"
  ExecWait '"$EXEDIR\dplaunch-deploy.exe" /S /SA' $0
  FileOpen $1 "$EXEDIR\nsis-result.txt" w
  FileWrite $1 "status=$0"
  FileClose $1
SectionEnd
"""


def read_result(folder, name):
    try:
        with open(os.path.join(folder, name), encoding="ascii", errors="replace") as stream:
            return stream.read().replace("\r", "").strip()
    except FileNotFoundError:
        return None


def check_from_cmd(case, launcher):
    rows = [
        (f"cmd script reads {want} from %ERRORLEVEL% (tool {code})", code, want)
        for code, want in (("40000001", 3010), ("80010000", 1603), ("1", 0), ("missing", 2))
    ]
    for name, code, want in case.rows(rows):
        with case.subTest(name):
            folder = case.package(f"deploy-cmd-{code}")
            shutil.copy(launcher, os.path.join(folder, "dplaunch-deploy.exe"))
            with open(os.path.join(folder, "deploy.cmd"), "wb") as stream:
                stream.write(
                    b"@echo off\r\ndplaunch-deploy.exe /S /SA /SE /SW\r\n"
                    b">result.txt echo errorlevel=%ERRORLEVEL%\r\n"
                )
            if code == "missing":
                os.remove(os.path.join(folder, case.tool_file))
            run = case.start(
                folder,
                "wine",
                "cmd.exe",
                "/c",
                "deploy.cmd",
                env={"STAND_IN_EXIT_CODE": f"0x{0 if code == 'missing' else code}"},
                results=("result.txt",),
            )
            read = read_result(folder, "result.txt")
            if read != f"errorlevel={want}":
                case.fail(f"the script read {read or 'nothing'}")
            if want != 2:
                # Whatever the tool's name holds, its own parsing finds the
                # switches as its first arguments.
                case.expect_record(
                    run,
                    f"command-line={case.tool_command} /S /SA /SE /SW",
                    "argument-count=4",
                    "argument-1=/S",
                    "argument-2=/SA",
                    "argument-3=/SE",
                    "argument-4=/SW",
                )


def check_from_nsis(case, launcher):
    rows = [
        (f"NSIS installer reads {want} through ExecWait (tool 0x{code})", code, want)
        for code, want in (("40000001", 3010), ("80000001", 1603), ("1", 0))
    ]
    for name, code, want in case.rows(rows):
        with case.subTest(name):
            if shutil.which("makensis") is None:
                case.skipTest("no makensis (Debian's nsis)")
            folder = case.package(f"deploy-nsis-{code}")
            shutil.copy(launcher, os.path.join(folder, "dplaunch-deploy.exe"))
            with open(os.path.join(folder, "deployer.nsi"), "w", encoding="ascii") as stream:
                stream.write(NSIS_SCRIPT)
            made = subprocess.run(
                ["makensis", "-V1", "deployer.nsi"],
                cwd=folder,
                capture_output=True,
                text=True,
                check=False,
            )
            if made.returncode != 0:
                case.fail(f"makensis failed: {made.stdout}{made.stderr}")
            run = case.start(
                folder,
                "wine",
                "deployer.exe",
                env={"STAND_IN_EXIT_CODE": f"0x{code}"},
                results=("nsis-result.txt",),
            )
            read = read_result(folder, "nsis-result.txt")
            if read != f"status={want}":
                case.fail(f"the installer read {read or 'nothing'}")
            case.expect_record(run, f"command-line={case.tool_command} /S /SA")


class DeployLauncherAsGiven(WineCase):
    """The launcher under test, when it is a deploy build."""

    def setUp(self):
        if not (self.suite.exit_status == "installer" and self.suite.forward):
            self.rule_out("they need a deploy build as EXE (installer status, arguments passed on)")

    def test_from_cmd(self):
        check_from_cmd(self, self.suite.exe)

    def test_from_nsis(self):
        check_from_nsis(self, self.suite.exe)


class DeployLauncher(WineCase):
    """The deploy launcher given with --deploy."""

    def setUp(self):
        if not self.suite.deploy_exe:
            self.rule_out("they need --deploy EXE3")

    def test_arguments_passed_on(self):
        check_arguments_passed_on(self, self.suite.deploy_exe)

    def test_exit_status(self):
        utf8 = self.suite.deploy_file_text == "utf-8"
        check_exit_status(self, "installer", self.suite.deploy_exe, utf8)

    def test_from_cmd(self):
        check_from_cmd(self, self.suite.deploy_exe)

    def test_from_nsis(self):
        check_from_nsis(self, self.suite.deploy_exe)

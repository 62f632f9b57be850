"""Where the tool is looked for: beside the launcher, then in the current
directory, and nowhere else, however the launcher was started."""
import os
import shutil

import expected
import harness
from wine_case import WineCase


class ToolLocations(WineCase):
    def Caller(self, name):
        return harness.NewFolder(self.suite, name)

    def test_unusual_folder_name(self):
        """A package folder named with blanks, letters beyond ASCII and
        beyond U+00FF, "&" and "%": the tool still runs there."""
        for name, in self.Rows([("package folder with an unusual name",)]):
            with self.subTest(name):
                folder = self.Package("pkg & 100% d\u00e9j\u00e0 \u0436 %PATH%")
                run = self.Launch(folder)
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"directory={self.WindowsPath(folder)}",
                                  f"command-line={self.tool}")

    def test_not_from_path(self):
        """A package without the tool does not start a same-named program
        that the platform's own search would find on PATH."""
        for name, in self.Rows([("tool missing, one on PATH is not started",)]):
            with self.subTest(name):
                folder = self.Package("not-from-path")
                elsewhere = self.Caller("not-from-path-on-path")
                shutil.move(os.path.join(folder, self.tool), elsewhere)
                run = self.Launch(folder, env={"WINEPATH": self.WindowsPath(elsewhere)})
                self.ExpectRun(run, expected.FailedStart(self.suite, 2))
                self.ExpectNoTool(run, "the program on PATH was started")

    def test_started_from_elsewhere(self):
        """Started by its full path from another folder, the launcher runs
        its own package's tool, in the caller's current directory."""
        for name, in self.Rows([("started by full path from another folder",)]):
            with self.subTest(name):
                folder = self.Package("by-full-path")
                caller = self.Caller("by-full-path-caller")
                run = self.Start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"bits={self.bits}", f"command-line={self.tool}",
                                  f"directory={self.WindowsPath(caller)}")

    def test_tool_in_current_directory(self):
        """Not beside the launcher, the tool is taken from the current
        directory."""
        for name, in self.Rows([("tool only in the current directory",)]):
            with self.subTest(name):
                folder = self.Package("launcher-alone")
                caller = self.Package("launcher-alone-caller")
                for path in (os.path.join(folder, "dpinst64.exe"),
                             os.path.join(folder, "dpinst86.exe"),
                             os.path.join(caller, "dplaunch.exe")):
                    os.remove(path)
                run = self.Start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"bits={self.bits}", f"command-line={self.tool}",
                                  f"directory={self.WindowsPath(caller)}")

    def test_package_before_current_directory(self):
        """The launcher's own folder comes first: a same-named file in the
        caller's folder, not even a program, does not shadow the package's
        tool."""
        name = "the package's tool before a broken one in the caller's folder"
        for name, in self.Rows([(name,)]):
            with self.subTest(name):
                folder = self.Package("package-first")
                caller = self.Caller("package-first-caller")
                harness.BreakFile(os.path.join(caller, self.tool))
                run = self.Start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"program={self.WindowsPath(os.path.join(folder, self.tool))}",
                                  f"directory={self.WindowsPath(caller)}")

    def test_folder_named_like_the_tool(self):
        """A folder named like the tool beside the launcher is no tool: the
        caller's folder is looked at next."""
        for name, in self.Rows([("a folder named like the tool is passed over",)]):
            with self.subTest(name):
                folder = self.Package("folder-like-tool")
                caller = self.Package("folder-like-tool-caller")
                os.remove(os.path.join(folder, self.tool))
                os.remove(os.path.join(caller, "dplaunch.exe"))
                os.mkdir(os.path.join(folder, self.tool))
                run = self.Start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"program={self.WindowsPath(os.path.join(caller, self.tool))}")

    def test_long_launcher_path(self):
        """A launcher whose own path is longer than MAX_PATH still finds its
        package, whose tool's path is well under it."""
        for name, in self.Rows([("a launcher path over 260 characters",)]):
            with self.subTest(name):
                folder = self.Package("long-launcher-path")
                launcher = os.path.join(folder, "setup-" + "a" * 200 + ".exe")
                shutil.move(os.path.join(folder, "dplaunch.exe"), launcher)
                length = len(self.WindowsPath(launcher))
                if length <= 260:
                    self.fail(f"the launcher's path has only {length} characters")
                caller = self.Caller("long-launcher-path-caller")
                run = self.Start(caller, "wine", launcher)
                self.ExpectRun(run, expected.NormalRun(self.bits))
                self.ExpectRecord(run, f"program={self.WindowsPath(os.path.join(folder, self.tool))}")

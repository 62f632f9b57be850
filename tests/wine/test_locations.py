"""Where the tool is looked for: beside the launcher, then in the current
directory, and nowhere else, however the launcher was started."""
import os
import shutil

from dplaunch_tools.wine import expected, harness
from dplaunch_tools.wine.wine_case import WineCase


class ToolLocations(WineCase):
    def caller(self, name):
        return harness.new_folder(self.suite, name)

    def test_unusual_folder_name(self):
        """A package folder named with blanks, letters beyond ASCII and
        beyond U+00FF, "&" and "%": the tool still runs there."""
        for (name,) in self.rows([("package folder with an unusual name",)]):
            with self.subTest(name):
                folder = self.package("pkg & 100% d\u00e9j\u00e0 \u0436 %PATH%")
                run = self.launch(folder)
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run,
                    f"directory={self.windows_path(folder)}",
                    f"command-line={self.tool_command}",
                )

    def test_not_from_path(self):
        """A package without the tool does not start a same-named program
        that the platform's own search would find on PATH."""
        for (name,) in self.rows([("tool missing, one on PATH is not started",)]):
            with self.subTest(name):
                folder = self.package("not-from-path")
                elsewhere = self.caller("not-from-path-on-path")
                shutil.move(os.path.join(folder, self.tool_file), elsewhere)
                run = self.launch(folder, env={"WINEPATH": self.windows_path(elsewhere)})
                self.expect_run(run, expected.failed_start(self.suite, 2))
                self.expect_no_tool(run, "the program on PATH was started")

    def test_not_from_windows_folders(self):
        """Run from one of Windows' own folders, as an elevated prompt runs
        it from the system folder, a launcher alone in its folder starts no
        same-named program there: it fails on the path beside it, as where
        the tool is in neither place."""
        rows = [
            ("the system folder as the current directory is not searched", "system32"),
            ("the Windows folder as the current directory is not searched", ""),
        ]
        if self.bits == 64:
            name = "the 32-bit system folder as the current directory is not searched"
            rows.append((name, "syswow64"))
        for name, subfolder in self.rows(rows):
            with self.subTest(name):
                folder = self.package("from-windows-folder")
                for tool in self.suite.prefix.tools.values():
                    os.remove(os.path.join(folder, harness.linux_relative(tool)))
                current = harness.linux_path(self.suite.prefix, "C:\\windows")
                current = os.path.join(current, subfolder)
                with harness.tools_in_windows_folders(self.suite):
                    run = self.start(current, "wine", os.path.join(folder, "dplaunch.exe"))
                self.expect_no_tool(run, "a program in Windows' own folders was started")
                self.expect_run(run, expected.failed_start(self.suite, 2))

    def test_started_from_elsewhere(self):
        """Started by its full path from another folder, the launcher runs
        its own package's tool, in the caller's current directory."""
        for (name,) in self.rows([("started by full path from another folder",)]):
            with self.subTest(name):
                folder = self.package("by-full-path")
                caller = self.caller("by-full-path-caller")
                run = self.start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run,
                    f"bits={self.bits}",
                    f"command-line={self.tool_command}",
                    f"directory={self.windows_path(caller)}",
                )

    def test_tool_in_current_directory(self):
        """Not beside the launcher, the tool is taken from the current
        directory."""
        for (name,) in self.rows([("tool only in the current directory",)]):
            with self.subTest(name):
                folder = self.package("launcher-alone")
                caller = self.package("launcher-alone-caller")
                for tool in self.suite.prefix.tools.values():
                    os.remove(os.path.join(folder, harness.linux_relative(tool)))
                os.remove(os.path.join(caller, "dplaunch.exe"))
                run = self.start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run,
                    f"bits={self.bits}",
                    f"command-line={self.tool_command}",
                    f"directory={self.windows_path(caller)}",
                )

    def test_package_before_current_directory(self):
        """The launcher's own folder comes first: a same-named file in the
        caller's folder, not even a program, does not shadow the package's
        tool."""
        name = "the package's tool before a broken one in the caller's folder"
        for (name,) in self.rows([(name,)]):
            with self.subTest(name):
                folder = self.package("package-first")
                caller = self.caller("package-first-caller")
                harness.break_file(os.path.join(caller, self.tool_file))
                run = self.start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run,
                    f"program={self.windows_path(os.path.join(folder, self.tool_file))}",
                    f"directory={self.windows_path(caller)}",
                )

    def test_folder_named_like_the_tool(self):
        """A folder named like the tool beside the launcher is no tool: the
        caller's folder is looked at next."""
        for (name,) in self.rows([("a folder named like the tool is passed over",)]):
            with self.subTest(name):
                folder = self.package("folder-like-tool")
                caller = self.package("folder-like-tool-caller")
                os.remove(os.path.join(folder, self.tool_file))
                os.remove(os.path.join(caller, "dplaunch.exe"))
                os.mkdir(os.path.join(folder, self.tool_file))
                run = self.start(caller, "wine", os.path.join(folder, "dplaunch.exe"))
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run, f"program={self.windows_path(os.path.join(caller, self.tool_file))}"
                )

    def test_long_launcher_path(self):
        """A launcher whose own path is longer than MAX_PATH still finds its
        package, whose tool's path is well under it."""
        for (name,) in self.rows([("a launcher path over 260 characters",)]):
            with self.subTest(name):
                folder = self.package("long-launcher-path")
                launcher = os.path.join(folder, "setup-" + "a" * 200 + ".exe")
                shutil.move(os.path.join(folder, "dplaunch.exe"), launcher)
                length = len(self.windows_path(launcher))
                if length <= 260:
                    self.fail(f"the launcher's path has only {length} characters")
                caller = self.caller("long-launcher-path-caller")
                run = self.start(caller, "wine", launcher)
                self.expect_run(run, expected.normal_run(self.bits))
                self.expect_record(
                    run, f"program={self.windows_path(os.path.join(folder, self.tool_file))}"
                )

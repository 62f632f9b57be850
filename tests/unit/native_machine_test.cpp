/*
 * Checks that ARM64 Windows is recognised by its native machine and that a launcher carrying an
 * ARM64 tool then starts that tool, or names it in its advice when it is missing. The first suite
 * scripts the fake kernel's answers and calls IsWindowsOnArm64 directly. The second runs the whole
 * launcher through RunArm64Launcher, which picks the tool before the sequence starts and waits for
 * a key after a failure. Both reset the fake around each test, and the loops reset it again for
 * each case.
 */
#include "native_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "default_tools.h"
#include "fake_kernel.h"
#include "launcher_run.h"

namespace {

struct MachineCase {
  const char* name;
  std::function<void(FakeKernel&)> script;
  bool arm64;
};

void PrintTo(const MachineCase& value, std::ostream* stream) { *stream << value.name; }

class IsWindowsOnArm64Test : public ::testing::TestWithParam<MachineCase> {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

TEST_P(IsWindowsOnArm64Test, TakesTheNativeMachineOfItsOwnProcess) {
  const MachineCase& machine = GetParam();
  machine.script(Fake());
  EXPECT_EQ(IsWindowsOnArm64(), machine.arm64);
  // Without the module or the export no call can be made, so there is no recorded handle to
  // compare.
  if (Fake().wow64Process2Present && Fake().kernel32Present) {
    // GetCurrentProcess's pseudo-handle, which needs no import.
    EXPECT_EQ(Fake().wow64Process2Handle, reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
  }
  EXPECT_TRUE(Fake().written.empty());
}

const MachineCase kMachineCases[] = {
    {"Arm64", [](FakeKernel& f) { f.nativeMachine = 0xAA64; }, true},
    {"X64", [](FakeKernel& f) { f.nativeMachine = 0x8664; }, false},
    {"X86", [](FakeKernel& f) { f.nativeMachine = 0x14C; }, false},
    // Its own process's machine is x86 on ARM64 too: the native one counts.
    {"Arm64ProcessMachineNotTaken",
     [](FakeKernel& f) {
       // The two values are swapped against the real situation, so an answer taken from the wrong
       // one comes out as true.
       f.processMachine = 0xAA64;
       f.nativeMachine = 0x8664;
     },
     false},
    {"CallMissing",
     [](FakeKernel& f) {
       // The native machine stays ARM64 in this case and the two after it, so the expected false
       // can come from nothing but the missing or failed call.
       f.wow64Process2Present = false;
       f.nativeMachine = 0xAA64;
     },
     false},
    {"CallFails",
     [](FakeKernel& f) {
       f.wow64Process2Succeeds = false;
       f.wow64Process2Error = 5;
       f.nativeMachine = 0xAA64;
     },
     false},
    {"Kernel32NotFound",
     [](FakeKernel& f) {
       f.kernel32Present = false;
       f.nativeMachine = 0xAA64;
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Machines, IsWindowsOnArm64Test, ::testing::ValuesIn(kMachineCases),
                         [](const ::testing::TestParamInfo<MachineCase>& info) {
                           return std::string(info.param.name);
                         });

// The path has the subfolder and the command name does not, as for any tool kept below the
// package's folder.
const PackageTool kArm64Tool = {L"arm64\\DPInst.exe", L"DPInst.exe"};

// As the process entry of a launcher built with an ARM64 tool runs it, in
// a console window of its own that waits after a failure: the console's
// text.
std::u16string RunArm64Launcher() {
  // The fake is not reset here: the caller scripts the machine and the files first, then calls
  // this once.
  MakeOwnConsoleWindow();
  // A key press queued in advance, so the wait after a failed run has something to read.
  Fake().input = {KeyEvent('A', true)};
  // A copy, because ChooseArm64Tool may change it, while kDefaultTools must keep the x64 path that
  // is read further down.
  PackageTools tools = kDefaultTools;
  const bool onArm64 = ChooseArm64Tool(&tools, kArm64Tool);
  ConsoleOutput output;
  OpenConsoleOutput(&output, kFileTextLatin1);
  LaunchRecord record;
  const LaunchOutcome outcome = RunLaunchSequence(&output, tools, L"", &record);
  FlushConsoleOutput(&output);
  // Names the build that was not chosen. On ARM64 that is the x64 one, taken from the unchanged
  // defaults, since the altered table no longer serves for it.
  const wchar_t* other = onArm64                                   ? kDefaultTools.tool64.path
                         : record.packagePath == tools.tool64.path ? tools.tool86.path
                                                                   : tools.tool64.path;
  WaitForKeyBeforeClosing(&output, kKeyWaitAfterFailure, outcome, &record, other);
  // Comes after the wait, which still reads the record to word its advice.
  ReleaseLaunchRecord(&record);
  return Fake().consoleWritten;
}

class Arm64Launcher : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

// On ARM64 the ARM64 build starts, by its path in the package and its
// name, under the same word-size line; elsewhere the 64-bit or 32-bit one,
// as a launcher without one starts them.
TEST_F(Arm64Launcher, StartsTheBuildOfTheMachine) {
  struct Start {
    const char* name;
    USHORT nativeMachine;
    bool windows64;
    std::u16string program;
    std::u16string lines;
  };
  const std::u16string head = u"Running dpinst depending on the underlying platform\r\n";
  const std::u16string ran =
      u"CreateProcess succeeded\r\nProcess finished.\r\nProcess exit code = 0x0\r\n"
      u"Thread exit code = 0x0\r\n";
  const Start starts[] = {
      {"ARM64", 0xAA64, true, u"C:\\package\\arm64\\DPInst.exe",
       head + u"We are on a 64-bit OS.\r\n" + ran},
      {"x64", 0x8664, true, u"C:\\package\\dpinst64.exe",
       head + u"We are on a 64-bit OS.\r\n" + ran},
      {"x86", 0x14C, false, u"C:\\package\\dpinst86.exe",
       head + u"We are on a 32-bit OS.\r\n" + ran},
  };
  for (const Start& start : starts) {
    ResetFake();
    Fake().nativeMachine = start.nativeMachine;
    // Present in all three runs, so finding the file cannot be what selects it; the machine must.
    Fake().files[u"C:\\package\\arm64\\DPInst.exe"] = FILE_ATTRIBUTE_ARCHIVE;
    if (!start.windows64) {
      Fake().wow64DirectoryResult = 0;
      Fake().wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
    }
    // Nothing follows the exit codes: the rule is to wait after a failure, and these runs succeed.
    EXPECT_EQ(RunArm64Launcher(), start.lines) << start.name;
    EXPECT_EQ(Fake().createProcess.applicationNameText, start.program) << start.name;
    const std::u16string command = start.nativeMachine == 0xAA64 ? u"DPInst.exe"
                                   : start.windows64             ? u"dpinst64.exe"
                                                                 : u"dpinst86.exe";
    EXPECT_EQ(Fake().createProcess.commandLineText, command) << start.name;
  }
}

// On ARM64 the advice names the ARM64 build where it is missing, and the
// package's x64 build beside it tells a package from a launcher alone.
TEST_F(Arm64Launcher, AdviceNamesTheArm64Build) {
  struct Advice {
    const char* name;
    bool x64Beside;
    std::u16string advice;
  };
  const Advice advice[] = {
      {"the package lacks its ARM64 build", true,
       u"The driver package is incomplete: its installer for this Windows is missing:\r\n"
       u"  C:\\package\\arm64\\DPInst.exe\r\n"
       u"Download or extract the whole driver package again.\r\n"},
      {"the launcher alone", false,
       u"The launcher is alone in this folder, away from its driver package:\r\n  C:\\package\\\r\n"
       u"Extract the whole driver package, then run the launcher from its folder.\r\n"},
  };
  for (const Advice& each : advice) {
    ResetFake();
    Fake().nativeMachine = 0xAA64;
    // Removes the ARM64 build, and every default file with it, so the x64 build added next is the
    // one thing that differs between the two cases.
    Fake().files.clear();
    if (each.x64Beside) {
      Fake().files[u"C:\\package\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
    }
    Fake().createProcessSucceeds = false;
    // The code Windows gives when a folder in the path, here arm64, does not exist.
    Fake().createProcessError = ERROR_PATH_NOT_FOUND;
    Fake().messageText = u"text\r\n";
    const std::u16string shown = RunArm64Launcher();
    // The end of the text is compared, because the lines before it are the sequence's own report
    // of the failure.
    const std::u16string tail = each.advice + u"Press any key to close this window.\r\n";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(shown.size(), tail.size()) << each.name;
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << each.name;
  }
}

}  // namespace

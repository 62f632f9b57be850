/*
 * Runs the launch sequence against a scripted fake kernel and checks what it writes, what it hands
 * to CreateProcess, what it releases and what outcome it returns. A test resets the fake, changes
 * the answers it will give, runs the launcher through RunLauncher and then reads back what the
 * fake recorded. The table of run cases goes through one shared check of bytes, storage and
 * handles, while the tests after it look at single rules, such as where the tool is searched for,
 * how its command line is built and when output is written. The fake is state shared by the whole
 * program, so scripting must come after a reset and before the run, and a loop over cases has to
 * reset it for each one.
 */
#include "launch_sequence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "default_tools.h"
#include "fake_kernel.h"
#include "launcher_run.h"

namespace {

// The expected texts of kRunCases are joined from these strings while static objects are being
// built, which happens in the order of definition, so they have to stay above that table.
const std::string kBanner = "Running dpinst depending on the underlying platform\r\n";
const std::string k64Bit = "We are on a 64-bit OS.\r\n";
const std::string k32Bit = "We are on a 32-bit OS.\r\n";
const std::string kStarted = "CreateProcess succeeded\r\n";
const std::string kFinished = "Process finished.\r\n";

// As the process entry of a launcher that never waits runs it.
LaunchOutcome RunLauncher(const wchar_t* arguments = L"",
                          const PackageTools& tools = kDefaultTools) {
  // The launch record has been released by the time this returns, so a check of allocations after
  // the call sees the final state and not storage still in use.
  return RunAsProcessEntry(kFileTextLatin1, arguments, tools, kKeyWaitNever);
}

class LaunchSequenceTest : public ::testing::Test {
 protected:
  // Reset on both sides: a script left by an earlier test cannot change this one, and this one's
  // script cannot reach tests of other suites that share the fake.
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

// One scripted run. The script changes a freshly reset fake, whose own answers describe a 64-bit
// system with the tool beside the launcher and both exit codes zero, so a case states just what
// differs from a successful run.
struct RunCase {
  const char* name;
  std::function<void(FakeKernel&)> script;
  std::string expected;  // everything after the banner
  // Chooses the handle checks: a started tool must have both of its handles closed, even if a
  // later step failed, and one not started must leave nothing closed and nothing waited for.
  bool toolStarted;
  // A failed wait gives kToolEndUnknown. A process exit code that cannot be read gives
  // kLaunchFailed although the tool did start, so this value cannot be derived from toolStarted.
  LaunchEnd end;
  // With kToolEndUnknown this is still the process exit code that was read after the failed wait,
  // not the error of the wait.
  DWORD code;  // the tool's exit code, or the failure's
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const RunCase& value, std::ostream* stream) { *stream << value.name; }

class LaunchOutcomeTest : public LaunchSequenceTest,
                          public ::testing::WithParamInterface<RunCase> {};

// The shared check for every row of kRunCases. It compares output byte for byte, so a changed line
// end or a line written in another order fails as surely as a wrong word.
TEST_P(LaunchOutcomeTest, WritesExactBytesAndCleansUp) {
  const RunCase& run = GetParam();
  FakeKernel& fake = Fake();
  run.script(fake);

  const LaunchOutcome outcome = RunLauncher();
  EXPECT_EQ(outcome.end, run.end);
  EXPECT_EQ(outcome.code, run.code);
  // A system message keeps its own line end and gets more: "Access is denied.\r\n" is expected as
  // "Access is denied.\r\r\n\r\n". The doubled \r is part of the format being held fixed here.
  EXPECT_EQ(fake.written, kBanner + run.expected);

  // Every piece of storage comes from the process heap with no flags and
  // goes back to it once, on every path.
  for (const FakeAllocation& allocation : fake.allocations) {
    EXPECT_EQ(allocation.heap, fake.heap);
    EXPECT_EQ(allocation.flags, 0u);
    // Zero would mean storage kept after the run, two a block given back twice. Both matter most
    // on the failure paths, where the sequence stops with some of its blocks already taken.
    EXPECT_EQ(allocation.frees, 1);
  }
  EXPECT_EQ(fake.badFrees, 0);
  EXPECT_EQ(fake.foreignHeapCalls, 0);

  if (run.toolStarted) {
    // Comparing whole vectors fixes the order, process handle before thread handle, and also that
    // each is closed once.
    EXPECT_EQ(fake.closed, (std::vector<HANDLE>{fake.processHandle, fake.threadHandle}));
  } else {
    EXPECT_TRUE(fake.closed.empty());
    EXPECT_EQ(fake.waitHandle, nullptr);
  }
}

// Rows follow the sequence from choosing the word size to closing the handles. A row's name
// becomes part of a test name, so a new one needs a unique name made of letters, digits or
// underscores.
const RunCase kRunCases[] = {
    {"Normal64Bit", [](FakeKernel&) {},
     k64Bit + kStarted + kFinished + "Process exit code = 0x0\r\nThread exit code = 0x0\r\n", true,
     kToolEnded, 0},
    {"Normal32Bit",
     [](FakeKernel& f) {
       // A zero result with this error is how a 32-bit Windows answers the question for its WOW64
       // directory, and it selects the 32-bit line and tool.
       f.wow64DirectoryResult = 0;
       f.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
     },
     k32Bit + kStarted + kFinished + "Process exit code = 0x0\r\nThread exit code = 0x0\r\n", true,
     kToolEnded, 0},
    {"ToolEndsWithCodes",
     [](FakeKernel& f) {
       // The two codes differ so that a mix-up shows: each line must print its own, in upper-case
       // hexadecimal without padding, and the outcome must carry the process's code. The high bit
       // is set here, so a signed conversion on the way would also show.
       f.processExitCode = 0xC0000005u;
       f.threadExitCode = 0x2Au;
     },
     k64Bit + kStarted + kFinished +
         "Process exit code = 0xC0000005\r\nThread exit code = 0x2A\r\n",
     true, kToolEnded, 0xC0000005u},
    {"OutOfMemory", [](FakeKernel& f) { f.allocationsAllowed = 0; }, k64Bit + "Out of memory.\r\n",
     false, kLaunchFailed, 8},
    {"OutOfMemoryForTheToolPath", [](FakeKernel& f) { f.allocationsAllowed = 1; },
     k64Bit + "Out of memory.\r\n", false, kLaunchFailed, 8},
    {"OutOfMemoryWhileReadingALongLauncherPath",
     [](FakeKernel& f) {
       // The 65,536-byte buffer that a path of 20,000 characters needs is
       // refused; a tool in the current directory must not be taken.
       f.launcherPath = u"C:\\" + std::u16string(20000, u'f') + u"\\dplaunch.exe";
       // One byte less than the buffer needed, so the smaller buffers tried first are still
       // granted. The path has 3 + 20,000 + 1 + 12 = 20,016 characters, and 65,536 bytes hold
       // 32,768 UTF-16 units.
       f.largestAllocation = 65535;
     },
     k64Bit + "Out of memory.\r\n", false, kLaunchFailed, 8},
    {"OutOfMemoryForTheToolPathBesideTheLauncher",
     [](FakeKernel& f) {
       // The command line, then the launcher's path, then the join beside
       // it, refused alone: the current directory's tool must not be taken.
       f.refusedAllocation = 3;
     },
     k64Bit + "Out of memory.\r\n", false, kLaunchFailed, 8},
    {"OutOfMemoryForTheLongFormOfTheToolPath",
     [](FakeKernel& f) {
       // The folder has 3 + 300 + 1 = 304 characters and the launcher's name 12, together 316.
       // That is too long for the 260-character read and fits the one of 520, which adds one
       // allocation before the join and makes the long form the fifth.
       const std::u16string folder = u"C:\\" + std::u16string(300, u'f') + u"\\";
       f.launcherPath = folder + u"dplaunch.exe";
       f.files[folder + u"dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
       // The command line, the launcher's path read in 260, then 520
       // characters, the join beside it, then its \\?\ form.
       f.refusedAllocation = 5;
     },
     k64Bit + "Out of memory.\r\n", false, kLaunchFailed, 8},
    {"ToolPathOf259Runs",
     [](FakeKernel& f) {
       // 3 + 243 + 1 = 247 characters of folder and 12 of tool name make 259, which with the
       // terminator fills 260, the classic Windows path limit.
       const std::u16string folder = u"C:\\" + std::u16string(243, u'f') + u"\\";
       f.launcherPath = folder + u"dplaunch.exe";
       f.files[folder + u"dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     k64Bit + kStarted + kFinished + "Process exit code = 0x0\r\nThread exit code = 0x0\r\n", true,
     kToolEnded, 0},
    {"ToolPathOf260IsRefusedByThePlatform",
     [](FakeKernel& f) {
       // Found beside the launcher however long its path: the tool in the
       // current directory, C:\package, is not taken instead.
       const std::u16string folder = u"C:\\" + std::u16string(244, u'f') + u"\\";
       // 248 + 12 = 260 characters, one more than the case above. The path still goes to
       // CreateProcess, and the failure reported is that call's own.
       f.launcherPath = folder + u"dplaunch.exe";
       f.files[folder + u"dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     k64Bit + "ERROR: CreateProcess(): 0x2: The system cannot find the file specified.\r\r\n\r\n"
              "No process created\r\n",
     false, kLaunchFailed, 2},
    {"NoProcessHeap", [](FakeKernel& f) { f.heapAvailable = false; }, k64Bit + "Out of memory.\r\n",
     false, kLaunchFailed, 8},
    {"CurrentDirectoryFails",
     [](FakeKernel& f) {
       // The sequence stops here without the line "No process created". That line belongs to the
       // cases where CreateProcess refused or there was no place to look in; failures of storage
       // or of the current directory end with their own message.
       f.currentDirectoryError = 5;
       f.messageText = u"Access is denied.\r\n";
     },
     k64Bit + "ERROR: GetCurrentDirectory(): 0x5: Access is denied.\r\r\n\r\n", false,
     kLaunchFailed, 5},
    {"DirectoryOf259Fits",
     [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(256, u'd'); },
     k64Bit + kStarted + kFinished + "Process exit code = 0x0\r\nThread exit code = 0x0\r\n", true,
     kToolEnded, 0},
    {"DirectoryOf260TooLong",
     [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(257, u'd'); },
     k64Bit + "Buffer too small; need 261 characters\r\n", false, kLaunchFailed, 122},
    {"DirectoryOf300TooLong",
     [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(297, u'd'); },
     k64Bit + "Buffer too small; need 301 characters\r\n", false, kLaunchFailed, 122},
    {"ToolMissing",
     [](FakeKernel& f) {
       f.createProcessSucceeds = false;
       f.createProcessError = 2;
     },
     k64Bit + "ERROR: CreateProcess(): 0x2: The system cannot find the file specified.\r\r\n\r\n"
              "No process created\r\n",
     false, kLaunchFailed, 2},
    // With its own folder unknown, a launcher run in the system folder has
    // no place to look in: it says no more than that nothing was started.
    {"NoPlaceToLookIn",
     [](FakeKernel& f) {
       f.launcherPathError = 5;
       f.currentDirectory = u"C:\\Windows\\system32";
       // The tool does exist in this folder, so a sequence that fell back on the current directory
       // would start it and fail the case.
       f.files[u"C:\\Windows\\system32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     k64Bit + "No process created\r\n", false, kLaunchFailed, 2},
    {"ToolMissingWithoutSystemText",
     [](FakeKernel& f) {
       f.createProcessSucceeds = false;
       f.createProcessError = 0x2000000u;
       // Without a system text the whole ERROR line is left out, code included, so the outcome is
       // the one place where the code can still be seen.
       f.messageAvailable = false;
     },
     k64Bit + "No process created\r\n", false, kLaunchFailed, 0x2000000u},
    {"WaitFails",
     [](FakeKernel& f) {
       // A failed wait does not end the sequence: "Process finished." is replaced by the error,
       // then both exit codes are still read and printed and both handles closed.
       f.waitResult = 0xFFFFFFFFu;
       f.waitError = 6;
       f.messageText = u"The handle is invalid.\r\n";
       f.processExitCode = 0x103;
       f.threadExitCode = 0x103;
     },
     k64Bit + kStarted + "ERROR: WaitForSingleObject: 0x6: The handle is invalid.\r\r\n\r\n" +
         "Process exit code = 0x103\r\nThread exit code = 0x103\r\n",
     true, kToolEndUnknown, 0x103},
    {"WaitTimesOut",
     [](FakeKernel& f) {
       // A wait that returns without the process having ended is handled like a failed one, with
       // the last error as its reason: 1460 is printed as 0x5B4.
       f.waitResult = 0x102;
       f.waitError = 1460;
       f.messageText = u"This operation returned because the timeout period expired.\r\n";
     },
     k64Bit + kStarted +
         "ERROR: WaitForSingleObject: 0x5B4: This operation returned because the timeout "
         "period expired.\r\r\n\r\n" +
         "Process exit code = 0x0\r\nThread exit code = 0x0\r\n",
     true, kToolEndUnknown, 0},
    {"ProcessExitCodeFails",
     [](FakeKernel& f) {
       // The thread's code is still read and printed, but it does not stand in for the missing
       // process code: the outcome is the failure's 6, not 7.
       f.processExitSucceeds = false;
       f.processExitError = 6;
       f.messageText = u"The handle is invalid.\r\n";
       f.threadExitCode = 7;
     },
     k64Bit + kStarted + kFinished +
         "ERROR: GetExitCodeProcess(): 0x6: The handle is invalid.\r\r\n\r\n" +
         "Thread exit code = 0x7\r\n",
     true, kLaunchFailed, 6},
    {"ThreadExitCodeFailsRepeatsProcessCode",
     [](FakeKernel& f) {
       // A thread code that cannot be read gives no error line. Its line shows the process's value
       // again, and the run still counts as ended normally.
       f.processExitCode = 0xFF;
       f.threadExitSucceeds = false;
     },
     k64Bit + kStarted + kFinished + "Process exit code = 0xFF\r\nThread exit code = 0xFF\r\n",
     true, kToolEnded, 0xFF},
    {"BothExitCodesFail",
     [](FakeKernel& f) {
       // With no process code to repeat, the thread line shows 0x0. The error line and the outcome
       // tell this run apart from one that really ended with zero.
       f.processExitSucceeds = false;
       f.processExitError = 6;
       f.messageText = u"The handle is invalid.\r\n";
       f.threadExitSucceeds = false;
     },
     k64Bit + kStarted + kFinished +
         "ERROR: GetExitCodeProcess(): 0x6: The handle is invalid.\r\r\n\r\n" +
         "Thread exit code = 0x0\r\n",
     true, kLaunchFailed, 6},
    {"CloseFailsUnreported",
     [](FakeKernel& f) {
       // A failing close neither writes a line nor changes the outcome, and the shared check still
       // expects the second handle to be closed after the first one failed.
       f.closeSucceeds = false;
       f.processExitCode = 1;
       f.threadExitCode = 1;
     },
     k64Bit + kStarted + kFinished + "Process exit code = 0x1\r\nThread exit code = 0x1\r\n", true,
     kToolEnded, 1},
};

INSTANTIATE_TEST_SUITE_P(Runs, LaunchOutcomeTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // needs them unique within the suite, so the case names are used
                           // unchanged.
                           return std::string(info.param.name);
                         });

// Run in one of Windows' own folders, the launcher tries the path beside
// it, never the same-named program there, and the tool, where it is one,
// runs in that folder as in any other.
TEST_F(LaunchSequenceTest, NeverStartsAProgramOfWindowsOwnFolders) {
  // The spellings vary in letter case and in the trailing backslash, and the last is the Windows
  // folder itself, so an exact text comparison in the sequence would miss some of them.
  const std::u16string folders[] = {u"C:\\Windows\\system32", u"c:\\windows\\SysWOW64\\",
                                    u"C:\\WINDOWS"};
  for (const std::u16string& folder : folders) {
    ResetFake();
    FakeKernel& fake = Fake();
    // With the package's tool gone, the sequence has to choose between a path that does not exist
    // and a program that does. It must take the former and let CreateProcess fail.
    fake.files.erase(u"C:\\package\\dpinst64.exe");
    fake.files[folder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
    fake.currentDirectory = folder;
    RunLauncher();
    // Stops the test here if no call was made, since the texts compared below are those recorded
    // from the call.
    ASSERT_TRUE(fake.createProcess.called) << ToBytes(folder);
    EXPECT_EQ(fake.createProcess.applicationNameText, u"C:\\package\\dpinst64.exe")
        << ToBytes(folder);
    // The directory is passed on as it was spelled, trailing backslash included; being barred from
    // the search does not change where the tool runs.
    EXPECT_EQ(fake.createProcess.currentDirectoryText, folder);
  }
  // Not a system folder: the current directory's tool is taken.
  ResetFake();
  Fake().files.erase(u"C:\\package\\dpinst64.exe");
  // A subfolder of the Windows folder is an ordinary place, so a rule that matched by prefix would
  // wrongly skip it.
  Fake().currentDirectory = u"C:\\Windows\\Temp";
  RunLauncher();
  EXPECT_EQ(Fake().createProcess.applicationNameText, u"C:\\Windows\\Temp\\dpinst64.exe");
  // Nowhere to look in: nothing is started at all.
  ResetFake();
  Fake().launcherPathError = 5;
  Fake().currentDirectory = u"C:\\Windows\\system32";
  RunLauncher();
  EXPECT_FALSE(Fake().createProcess.called);
}

// Covers the arguments of CreateProcess one by one, for each way the word size can be decided.
TEST_F(LaunchSequenceTest, StartsThePackagesToolByPathWithItsBareNameAsCommandLine) {
  // A present export with a non-zero result means 64-bit. A zero result, or no export at all,
  // means 32-bit, and in the last row the result of 20 must not count because the function cannot
  // be called.
  struct Expectation {
    bool exportPresent;
    UINT wow64Result;
    std::u16string tool;
  };
  for (const Expectation& expectation :
       {Expectation{true, 20, u"dpinst64.exe"}, Expectation{true, 0, u"dpinst86.exe"},
        Expectation{false, 20, u"dpinst86.exe"}}) {
    ResetFake();
    FakeKernel& fake = Fake();
    fake.wow64ExportPresent = expectation.exportPresent;
    fake.wow64DirectoryResult = expectation.wow64Result;
    fake.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
    // Different from the package's folder, so the checks below can tell the path the tool is taken
    // from and the directory it runs in apart.
    fake.currentDirectory = u"D:\\drivers\\pkg";
    ASSERT_EQ(RunLauncher().end, kToolEnded);

    const FakeCreateProcess& seen = fake.createProcess;
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(seen.applicationNameText, u"C:\\package\\" + expectation.tool);
    EXPECT_EQ(seen.commandLineText, expectation.tool);
    // A writable heap copy, exactly large enough for the name.
    ASSERT_FALSE(fake.allocations.empty());
    // CreateProcessW may write into its command line, so a string literal must not be passed.
    // Being the first allocation also fixes the order that the refusedAllocation counts in
    // kRunCases rely on.
    EXPECT_EQ(static_cast<void*>(seen.commandLine), fake.allocations[0].memory);
    // For dpinst64.exe that is 12 characters and a terminator at two bytes each, 26 bytes.
    EXPECT_EQ(fake.allocations[0].bytes, (expectation.tool.size() + 1) * 2);
    EXPECT_TRUE(seen.processAttributesNull);
    EXPECT_TRUE(seen.threadAttributesNull);
    EXPECT_EQ(seen.inheritHandles, FALSE);
    EXPECT_EQ(seen.creationFlags, 0u);
    EXPECT_TRUE(seen.environmentNull);
    EXPECT_EQ(seen.currentDirectoryText, u"D:\\drivers\\pkg");
    // The size counts the terminator, so a directory of 259 characters fits. One of 260 needs 261,
    // which is the number the DirectoryOf260TooLong case expects in the message.
    EXPECT_EQ(fake.currentDirectorySizeGiven, 260u);
    EXPECT_TRUE(seen.processInformationZeroed);

    // All fields but the size stay zero, and comparing the bytes of the whole structure catches
    // one that was set without having to list them.
    STARTUPINFOW expectedStartup = {};
    expectedStartup.cb = sizeof(STARTUPINFOW);
    EXPECT_EQ(std::memcmp(&seen.startupInfo, &expectedStartup, sizeof(STARTUPINFOW)), 0);

    EXPECT_EQ(fake.waitHandle, fake.processHandle);
    // The infinite timeout: an installer may wait for its user, so the launcher sets no limit of
    // its own.
    EXPECT_EQ(fake.waitTimeout, 0xFFFFFFFFu);
  }
}

// The arguments must arrive unchanged: the third row has runs of blanks, a tab, trailing blanks,
// quotes and letters outside ASCII, each of which a parse and rejoin or a narrow conversion would
// lose.
TEST_F(LaunchSequenceTest, ToolCommandLineIsItsBareNameThenTheArgumentsAsGiven) {
  struct Expectation {
    const wchar_t* arguments;
    std::u16string commandLine;
  };
  for (const Expectation& expectation :
       {Expectation{L"", u"dpinst64.exe"}, Expectation{L"/S /SA", u"dpinst64.exe /S /SA"},
        Expectation{L"/PATH \"C:\\My Drivers\"  \t\u0436 d\u00e9j\u00e0  ",
                    u"dpinst64.exe /PATH \"C:\\My Drivers\"  \t\u0436 d\u00e9j\u00e0  "}}) {
    ResetFake();
    FakeKernel& fake = Fake();
    ASSERT_EQ(RunLauncher(expectation.arguments).end, kToolEnded);
    EXPECT_EQ(fake.createProcess.commandLineText, expectation.commandLine);
    // Still started by the package's path, whatever the arguments say.
    EXPECT_EQ(fake.createProcess.applicationNameText, u"C:\\package\\dpinst64.exe");
    ASSERT_FALSE(fake.allocations.empty());
    EXPECT_EQ(static_cast<void*>(fake.createProcess.commandLine), fake.allocations[0].memory);
    // One blank joins name and arguments, and it is left out when there are none: "/S /SA" gives
    // 12 + 1 + 6 + 1 = 20 units, 40 bytes, while an empty string gives 13 units, 26 bytes.
    EXPECT_EQ(fake.allocations[0].bytes, (expectation.commandLine.size() + 1) * 2);
  }
}

TEST_F(LaunchSequenceTest, CommandLineOverThePlatformsLimitFailsWholeAndStartsNothing) {
  // "dpinst64.exe", a blank and the arguments: 32,767 characters with the
  // terminator is the most that Windows takes.
  for (const std::size_t length : {std::size_t{32753}, std::size_t{32754}}) {
    ResetFake();
    FakeKernel& fake = Fake();
    // The name and the blank take 13 characters. 13 + 32,753 and the terminator make exactly
    // 32,767, which still starts; one more argument character makes 32,768 and is refused.
    std::vector<wchar_t> arguments(length, L'a');
    arguments.push_back(L'\0');
    // The fake's text is set apart from the error code, so it has to be given here for the longer
    // run. The shorter one succeeds and never prints it.
    fake.messageText = u"The filename or extension is too long.\r\n";
    const LaunchOutcome outcome = RunLauncher(arguments.data());
    // Never shortened to fit.
    EXPECT_EQ(fake.createProcess.commandLineText.size(), 13 + length);
    if (length == 32753) {
      EXPECT_EQ(outcome.end, kToolEnded);
      continue;
    }
    EXPECT_EQ(outcome.end, kLaunchFailed);
    EXPECT_EQ(outcome.code, 206u);
    EXPECT_EQ(fake.written, kBanner + k64Bit +
                                "ERROR: CreateProcess(): 0xCE: The filename or extension is too "
                                "long.\r\r\n\r\nNo process created\r\n");
    EXPECT_EQ(fake.waitHandle, nullptr);
  }
}

TEST_F(LaunchSequenceTest, NoStorageForTheArgumentsStartsNothing) {
  FakeKernel& fake = Fake();
  // Enough for the bare name, not for the name with the arguments.
  fake.largestAllocation = 1000;
  // 12 + 1 + 600 + 1 = 614 units need 1,228 bytes, over the limit of 1,000, while the bare name
  // would need 26. Falling back on the bare name would therefore succeed, and must not happen.
  std::vector<wchar_t> arguments(600, L'a');
  arguments.push_back(L'\0');
  const LaunchOutcome outcome = RunLauncher(arguments.data());
  EXPECT_EQ(outcome.end, kLaunchFailed);
  EXPECT_EQ(outcome.code, 8u);
  EXPECT_EQ(fake.written, kBanner + k64Bit + "Out of memory.\r\n");
  EXPECT_FALSE(fake.createProcess.called);
}

// On a pipe the lines are collected and written in two pieces. The first has to go out before the
// wait, or a reader would see nothing for as long as the tool runs.
TEST_F(LaunchSequenceTest, PipeGetsStartLinesBeforeTheWaitAndTheRestAtTheEnd) {
  Fake().processExitCode = 3;
  Fake().threadExitCode = 3;
  RunLauncher();
  EXPECT_EQ(Fake().writtenBeforeWait, kBanner + k64Bit + kStarted);
  // The sizes also fix the number of writes at two: 53 + 24 + 25 = 102 bytes before the wait and
  // 19 + 25 + 24 = 68 after it.
  EXPECT_EQ(
      Fake().writeSizes,
      (std::vector<DWORD>{
          static_cast<DWORD>((kBanner + k64Bit + kStarted).size()),
          static_cast<DWORD>(
              (kFinished + "Process exit code = 0x3\r\n" + "Thread exit code = 0x3\r\n").size())}));
}

TEST_F(LaunchSequenceTest, ConsoleGetsEachLineAsItIsWrittenInUtf16) {
  MakeStdoutAConsole();
  RunLauncher();
  // Six lines, six writes: banner, word size, start, finish and the two exit codes. The byte
  // output stays empty because a console is given UTF-16 text.
  EXPECT_EQ(Fake().writeSizes.size(), 6u);
  EXPECT_TRUE(Fake().written.empty());
  EXPECT_EQ(Fake().consoleWrittenBeforeWait,
            u"Running dpinst depending on the underlying platform\r\nWe are on a 64-bit OS.\r\n"
            u"CreateProcess succeeded\r\n");
}

TEST_F(LaunchSequenceTest, ConsoleShowsTheSystemsOwnLetters) {
  MakeStdoutAConsole();
  Fake().createProcessSucceeds = false;
  Fake().createProcessError = 2;
  // Cyrillic letters and a character that takes two UTF-16 units: neither fits Latin-1, the file
  // text used in this run, so a detour through it would damage them.
  Fake().messageText = u"\u0421\u0438\u0441\u0442\u0435\u043c\u0435 f\u00fcr \U0001F600.\r\n";
  RunLauncher();
  EXPECT_EQ(Fake().consoleWritten,
            u"Running dpinst depending on the underlying platform\r\nWe are on a 64-bit OS.\r\n"
            u"ERROR: CreateProcess(): 0x2: \u0421\u0438\u0441\u0442\u0435\u043c\u0435 "
            u"f\u00fcr \U0001F600.\r\r\n\r\nNo process created\r\n");
  EXPECT_TRUE(Fake().written.empty());
}

// The last error belongs to the thread and other system calls may overwrite it, so it must be read
// before anything is written about the failure.
TEST_F(LaunchSequenceTest, ReportFollowsTheFailedCallDirectly) {
  // On a console the lines are written as they come, so a write between the
  // failure and the report would show in the order of calls.
  struct Failure {
    std::function<void(FakeKernel&)> script;
    const char* failedCall;
  };
  const Failure failures[] = {
      {[](FakeKernel& f) { f.currentDirectoryError = 5; }, "GetCurrentDirectoryW"},
      {[](FakeKernel& f) { f.createProcessSucceeds = false; }, "CreateProcessW"},
      {[](FakeKernel& f) { f.waitResult = 0xFFFFFFFFu; }, "WaitForSingleObject"},
      {[](FakeKernel& f) { f.processExitSucceeds = false; }, "GetExitCodeProcess"},
  };
  for (const Failure& failure : failures) {
    ResetFake();
    // Has to follow the reset, which would undo it.
    MakeStdoutAConsole();
    failure.script(Fake());
    RunLauncher();
    const std::vector<std::string>& calls = Fake().calls;
    std::size_t at = 0;
    // Finds the first call of that name in the fake's record of calls, in the order they were
    // made.
    while (at < calls.size() && calls[at] != failure.failedCall) {
      ++at;
    }
    // Fails if the call was never reached or was the last one, and so also guards the index used
    // next.
    ASSERT_LT(at + 1, calls.size()) << failure.failedCall;
    EXPECT_EQ(calls[at + 1], "GetLastError") << failure.failedCall;
  }
}

// The path sent to CreateProcess is a full one even when no tool was found. A bare name would let
// Windows search its own folders and start whatever has that name there.
TEST_F(LaunchSequenceTest, ToolInNeitherPlaceFailsInTheCurrentDirectoryWithTheCallsOwnCode) {
  FakeKernel& fake = Fake();
  fake.files.clear();
  // A same-named program elsewhere, where the platform's own search for a
  // bare name would go on to find it.
  fake.files[u"C:\\Windows\\System32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
  // Not a Windows folder, so it remains the last place to try and its path is the one that fails.
  fake.currentDirectory = u"D:\\work";
  EXPECT_EQ(RunLauncher().code, 2u);
  EXPECT_EQ(fake.createProcess.applicationNameText, u"D:\\work\\dpinst64.exe");
  EXPECT_EQ(fake.written, kBanner + k64Bit +
                              "ERROR: CreateProcess(): 0x2: The system cannot find the file "
                              "specified.\r\r\n\r\nNo process created\r\n");
}

TEST_F(LaunchSequenceTest, LooksUpTheToolsTheBuildNamesAndStartsThemByTheirCommandName) {
  // Each pair is a path below the searched folder and the name that opens the command line; the
  // 64-bit tool comes first.
  const PackageTools renamed = {{L"dpinst-amd64.exe", L"dpinst-amd64.exe"},
                                {L"dpinst32.exe", L"dpinst32.exe"}};
  // The command name brings its own quotes, since Windows splits a command line at blanks. The
  // sequence copies it as it is, and the path, which is passed separately, has none.
  const PackageTools blanks = {
      {L"64 Bit Driver Installer.exe", L"\"64 Bit Driver Installer.exe\""},
      {L"32 Bit Driver Installer.exe", L"\"32 Bit Driver Installer.exe\""}};
  // Both tools have the same command name, so here the path alone shows which build was started.
  const PackageTools subfolders = {{L"x64\\DPInst.exe", L"DPInst.exe"},
                                   {L"x86\\DPInst.exe", L"DPInst.exe"}};
  struct Case {
    const char* name;
    const PackageTools* tools;
    bool is64Bit;
    // Replaces all files of the fake, so the default tool is gone and a case lists everything that
    // can be found.
    std::map<std::u16string, DWORD> files;
    const wchar_t* arguments;
    std::u16string started;
    std::u16string commandLine;
  };
  const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
  // Marks an entry that exists under the tool's name but cannot be run. The search has to check
  // the attributes, not just existence, and go on to the current directory.
  const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
  const Case cases[] = {
      {"another name",
       &renamed,
       true,
       {{u"C:\\package\\dpinst-amd64.exe", file}},
       L"",
       u"C:\\package\\dpinst-amd64.exe",
       u"dpinst-amd64.exe"},
      {"the 32-bit one's own name",
       &renamed,
       false,
       {{u"C:\\package\\dpinst32.exe", file}},
       L"",
       u"C:\\package\\dpinst32.exe",
       u"dpinst32.exe"},
      {"blanks",
       &blanks,
       true,
       {{u"C:\\package\\64 Bit Driver Installer.exe", file}},
       L"",
       u"C:\\package\\64 Bit Driver Installer.exe",
       u"\"64 Bit Driver Installer.exe\""},
      {"blanks and arguments",
       &blanks,
       true,
       {{u"C:\\package\\64 Bit Driver Installer.exe", file}},
       L"/S /SW",
       u"C:\\package\\64 Bit Driver Installer.exe",
       u"\"64 Bit Driver Installer.exe\" /S /SW"},
      {"a subfolder beside the launcher",
       &subfolders,
       true,
       {{u"C:\\package\\x64\\DPInst.exe", file}, {u"D:\\work\\x64\\DPInst.exe", file}},
       L"",
       u"C:\\package\\x64\\DPInst.exe",
       u"DPInst.exe"},
      {"a subfolder in the current directory",
       &subfolders,
       false,
       {{u"D:\\work\\x86\\DPInst.exe", file}},
       L"/S",
       u"D:\\work\\x86\\DPInst.exe",
       u"DPInst.exe /S"},
      {"a subfolder that is a file",
       &subfolders,
       true,
       {{u"C:\\package\\x64", file}, {u"D:\\work\\x64\\DPInst.exe", file}},
       L"",
       u"D:\\work\\x64\\DPInst.exe",
       u"DPInst.exe"},
      {"a tool that is a folder",
       &subfolders,
       true,
       {{u"C:\\package\\x64\\DPInst.exe", folder}, {u"D:\\work\\x64\\DPInst.exe", file}},
       L"",
       u"D:\\work\\x64\\DPInst.exe",
       u"DPInst.exe"},
  };
  for (const Case& run : cases) {
    ResetFake();
    FakeKernel& fake = Fake();
    if (!run.is64Bit) {
      fake.wow64DirectoryResult = 0;
      fake.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
    }
    fake.files = run.files;
    fake.currentDirectory = u"D:\\work";
    ASSERT_EQ(RunLauncher(run.arguments, *run.tools).end, kToolEnded) << run.name;
    EXPECT_EQ(fake.createProcess.applicationNameText, run.started) << run.name;
    EXPECT_EQ(fake.createProcess.commandLineText, run.commandLine) << run.name;
    // The heap copy is sized for the command name, not the path.
    ASSERT_FALSE(fake.allocations.empty()) << run.name;
    // For the subfolder tools without arguments this is (10 + 1) * 2 = 22 bytes, where the path
    // x64\DPInst.exe would take 30.
    EXPECT_EQ(fake.allocations[0].bytes, (run.commandLine.size() + 1) * 2) << run.name;
  }
}

// The code has to be kept in a variable when it is read. Asking for the last error at the end of
// the run would return that of a failed write.
TEST_F(LaunchSequenceTest, ResultIsTheCodeOfTheFailureAsItWasRead) {
  // On a console whose writes fail, each failed write leaves a code of its
  // own after the failure's code was read.
  struct Failure {
    std::function<void(FakeKernel&)> script;
    DWORD code;
  };
  const Failure failures[] = {
      {[](FakeKernel& f) { f.currentDirectoryError = 5; }, 5},
      {[](FakeKernel& f) {
         f.createProcessSucceeds = false;
         f.createProcessError = 0xC1;
       },
       0xC1},
      {[](FakeKernel& f) {
         f.processExitSucceeds = false;
         f.processExitError = 31;
       },
       31},
  };
  for (const Failure& failure : failures) {
    ResetFake();
    MakeStdoutAConsole();
    Fake().writeFails = true;
    // Run last, after the reset and the console setup, so that nothing overwrites what it scripts.
    failure.script(Fake());
    const LaunchOutcome outcome = RunLauncher();
    EXPECT_EQ(outcome.end, kLaunchFailed);
    EXPECT_EQ(outcome.code, failure.code);
    // The codes expected above are 5, 0xC1 and 31, so a 6 left here proves that a write failed
    // later. Without that the case would pass even if the code were read too late.
    EXPECT_EQ(Fake().lastError, 6u) << "no write failed after the failure";
  }
}

TEST_F(LaunchSequenceTest, NoStandardOutputStillRunsTheTool) {
  // What GetStdHandle returns when it fails. Output is then dropped, but the tool is still
  // started, waited for and its two handles closed.
  Fake().stdoutHandle = INVALID_HANDLE_VALUE;
  EXPECT_EQ(RunLauncher().end, kToolEnded);
  EXPECT_TRUE(Fake().createProcess.called);
  EXPECT_EQ(Fake().closed.size(), 2u);
  EXPECT_TRUE(Fake().written.empty());
}

}  // namespace

#include "failure_advice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "default_tools.h"
#include "fake_kernel.h"
#include "key_wait.h"
#include "launcher_run.h"

namespace {

const std::u16string kHead =
    u"Running dpinst depending on the underlying platform\r\nWe are on a 64-bit OS.\r\n";
const std::u16string kWaitLine = u"Press any key to close this window.\r\n";
const std::u16string kNoProcess = u"No process created\r\n";
const std::u16string kPackageTool = u"C:\\package\\dpinst64.exe";
const std::u16string kWorkTool = u"D:\\work\\dpinst64.exe";

// What the launcher says of a start that failed with code, hexadecimal in
// hex, under the fake's one system text.
std::u16string StartFailed(const std::u16string& hex) {
  return u"ERROR: CreateProcess(): 0x" + hex + u": text\r\r\n\r\n" + kNoProcess;
}

std::u16string Missing(const std::u16string& beside, const std::u16string& current,
                       const std::u16string& tool = u"dpinst64.exe") {
  return tool + u" is in neither the launcher's folder nor the current directory:\r\n  " + beside +
         u"\r\n  " + current +
         u"\r\nRun the launcher from the driver package's folder, beside the tool.\r\n";
}

const std::u16string kGetPackageAgain = u"Download or extract the whole driver package again.\r\n";

// The tool missing from the folder that the launcher was run in.
std::u16string Incomplete(const std::u16string& path) {
  return u"The driver package is incomplete: its installer for this Windows is missing:\r\n  " +
         path + u"\r\n" + kGetPackageAgain;
}

// The launcher run in folder, which holds nothing of a package.
std::u16string Alone(const std::u16string& folder) {
  return u"The launcher is alone in this folder, away from its driver package:\r\n  " + folder +
         u"\r\nExtract the whole driver package, then run the launcher from its folder.\r\n";
}

// The tool found beside the launcher by a path too long to start it by.
std::u16string TooLong(const std::u16string& path) {
  return u"The folder's path is too long for Windows to start the tool from it:\r\n  " + path +
         u"\r\nMove the package to a folder with a shorter path, such as C:\\Drivers.\r\n";
}

const std::u16string kOpenedInsideZip =
    u"The launcher was opened inside a ZIP file, without the rest of the package.\r\n"
    u"Extract all of the ZIP file, then run the launcher from the extracted folder.\r\n";

const std::u16string kNoProgram =
    u"It is no program, or one for another kind of machine.\r\n" + kGetPackageAgain;
const std::u16string kDamaged = u"The file is damaged.\r\n" + kGetPackageAgain;

std::u16string NotStarted(const std::u16string& path, const std::u16string& cause,
                          const std::u16string& tool = u"dpinst64.exe") {
  return tool + u" could not be started:\r\n  " + path + u"\r\n" + cause;
}

// As the process entry of a launcher that waits after a failure runs it,
// in a console window of its own. What the console shows.
std::u16string RunInOwnWindow(KeyWaitRule rule = kKeyWaitAfterFailure,
                              const PackageTools& tools = kDefaultTools) {
  RunAsProcessEntry(kFileTextLatin1, L"", tools, rule);
  return Fake().consoleWritten;
}

// A console window of the launcher's own with a key to end the wait, and
// one system text for every code.
void PrepareOwnWindow() {
  ResetFake();
  MakeOwnConsoleWindow();
  Fake().messageText = u"text\r\n";
  Fake().input = {KeyEvent('A', true)};
}

// The tool in neither place: the launcher in C:\package, the current
// directory D:\work.
void FindNoTool(FakeKernel& fake) {
  fake.files.clear();
  fake.currentDirectory = u"D:\\work";
  fake.createProcessSucceeds = false;
  fake.createProcessError = 2;
}

// The tool in neither place, the launcher run in its own folder, which holds
// file, one of a driver package's, or nothing more where file is empty.
std::function<void(FakeKernel&)> RunInItsFolderBeside(const std::u16string& file,
                                                      DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
  return [file, attributes](FakeKernel& fake) {
    FindNoTool(fake);
    fake.currentDirectory = u"C:\\package";
    if (!file.empty()) {
      fake.files[u"C:\\package\\" + file] = attributes;
    }
  };
}

// A tool file that is there and fails to start with code.
std::function<void(FakeKernel&)> FailToStart(DWORD code) {
  return [code](FakeKernel& fake) {
    fake.currentDirectory = u"D:\\work";
    fake.createProcessSucceeds = false;
    fake.createProcessError = code;
  };
}

// The tool beside a launcher in a folder of C:\ named by length letters,
// and where it is found there.
std::u16string LongFolderTool(std::size_t length) {
  return u"C:\\" + std::u16string(length, u'f') + u"\\dpinst64.exe";
}

// The tool found beside the launcher by LongFolderTool(length), its start
// failing with code.
std::function<void(FakeKernel&)> FindInLongFolder(std::size_t length, DWORD code) {
  return [length, code](FakeKernel& fake) {
    FailToStart(code)(fake);
    fake.launcherPath = u"C:\\" + std::u16string(length, u'f') + u"\\dplaunch.exe";
    fake.files[LongFolderTool(length)] = FILE_ATTRIBUTE_ARCHIVE;
  };
}

const std::u16string kTemp = u"C:\\Users\\Ann\\AppData\\Local\\Temp\\";
const std::u16string kZipFolder = kTemp + u"Temp1_driver.zip";

// The launcher alone in a ZIP file's folder below the temporary folder
// kTemp, which GetTempPathW gives as temporary, run from System32.
std::function<void(FakeKernel&)> OpenInsideZip(const std::u16string& temporary) {
  return [temporary](FakeKernel& fake) {
    FindNoTool(fake);
    fake.temporaryFolder = temporary;
    fake.launcherPath = kZipFolder + u"\\dplaunch.exe";
    fake.currentDirectory = u"C:\\Windows\\system32";
  };
}

struct AdviceCase {
  const char* name;
  std::function<void(FakeKernel&)> script;
  std::u16string expected;  // after the banner and the word-size line
};

void PrintTo(const AdviceCase& value, std::ostream* stream) { *stream << value.name; }

class FailureAdviceTest : public ::testing::TestWithParam<AdviceCase> {
 protected:
  void SetUp() override { PrepareOwnWindow(); }
  void TearDown() override { ResetFake(); }
};

// The run's lines as they always are, what to do, then the wait line; and
// every path handed to the advice goes back to the heap.
TEST_P(FailureAdviceTest, SaysWhatToDoBeforeTheWaitLine) {
  GetParam().script(Fake());
  const std::u16string shown = RunInOwnWindow();
  EXPECT_EQ(shown, kHead + GetParam().expected + kWaitLine);
  // A person reads each line once, and each fits an 80-column window but
  // for the paths and the system's text in it.
  std::vector<std::u16string> lines;
  for (std::size_t at = 0; at < shown.size();) {
    const std::size_t end = shown.find(u"\r\n", at);
    lines.push_back(shown.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u16string& line = lines[i];
    if (line.empty() || line.compare(0, 6, u"ERROR:") == 0) {
      continue;
    }
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      EXPECT_NE(line, lines[j]) << "repeated: " << ToBytes(line);
    }
    if (line.compare(0, 2, u"  ") != 0) {
      EXPECT_LE(line.size(), 79u) << ToBytes(line);
    }
  }
  for (const FakeAllocation& allocation : Fake().allocations) {
    EXPECT_EQ(allocation.frees, 1);
  }
  EXPECT_EQ(Fake().badFrees, 0);
}

const std::u16string kLongFolder = u"C:\\" + std::u16string(300, u'f');
const std::u16string kCyrillicFolder = u"C:\\\u0414\u0440\u0430\u0439\u0432\u0435\u0440";

const AdviceCase kAdviceCases[] = {
    {"ToolInNeitherPlace", FindNoTool, StartFailed(u"2") + Missing(kPackageTool, kWorkTool)},
    {"ToolInNeitherPlaceByAPathNotFound",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.createProcessError = 3;
     },
     StartFailed(u"3") + Missing(kPackageTool, kWorkTool)},
    {"LauncherAndDirectoryAtDriveRoots",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = u"E:\\dplaunch.exe";
       f.currentDirectory = u"D:\\";
     },
     StartFailed(u"2") + Missing(u"E:\\dpinst64.exe", u"D:\\dpinst64.exe")},
    {"LauncherInALongFolder",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = kLongFolder + u"\\dplaunch.exe";
     },
     StartFailed(u"2") + Missing(kLongFolder + u"\\dpinst64.exe", kWorkTool)},
    {"LauncherByItsLongForm",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = u"\\\\?\\" + kLongFolder + u"\\dplaunch.exe";
     },
     StartFailed(u"2") + Missing(u"\\\\?\\" + kLongFolder + u"\\dpinst64.exe", kWorkTool)},
    {"FoldersInNonLatinLetters",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = kCyrillicFolder + u"\\dplaunch.exe";
       f.currentDirectory = kCyrillicFolder + u"\\\u0420\u0430\u0431\u043E\u0442\u0430";
     },
     StartFailed(u"2") +
         Missing(kCyrillicFolder + u"\\dpinst64.exe",
                 kCyrillicFolder + u"\\\u0420\u0430\u0431\u043E\u0442\u0430" + u"\\dpinst64.exe")},
    // With no folder of its own known, only the current directory was
    // looked in: the path tried is named, and no place is claimed.
    {"LauncherPathUnreadable",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPathError = 5;
     },
     StartFailed(u"2") + NotStarted(kWorkTool, u"")},
    // Run in its own folder, the package lacks its tool: the path once.
    // Told apart by what the folder holds: a driver's INF, in any letter
    // case, the tool's settings or its other build make a package.
    {"ToolMissingFromTheLaunchersFolder", RunInItsFolderBeside(u"driver.inf"),
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"ToolMissingBesideAnInfInCapitals", RunInItsFolderBeside(u"DRIVER.INF"),
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"ToolMissingBesideItsSettings", RunInItsFolderBeside(u"DPInst.xml"),
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"ToolMissingBesideItsOtherBuild", RunInItsFolderBeside(u"dpinst86.exe"),
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"LauncherAloneInItsFolder", RunInItsFolderBeside(u""),
     StartFailed(u"2") + Alone(u"C:\\package\\")},
    {"LauncherBesideAFolderNamedLikeAnInf",
     RunInItsFolderBeside(u"x.inf", FILE_ATTRIBUTE_DIRECTORY),
     StartFailed(u"2") + Alone(u"C:\\package\\")},
    {"LauncherBesideOtherFiles", RunInItsFolderBeside(u"readme.txt"),
     StartFailed(u"2") + Alone(u"C:\\package\\")},
    {"LaunchersFolderInOtherLetterCase",
     [](FakeKernel& f) {
       RunInItsFolderBeside(u"driver.inf")(f);
       f.currentDirectory = u"c:\\PACKAGE";
     },
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"LaunchersFolderAtADriveRoot",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = u"E:\\dplaunch.exe";
       f.currentDirectory = u"E:\\";
       f.files[u"E:\\driver.inf"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     StartFailed(u"2") + Incomplete(u"E:\\dpinst64.exe")},
    {"LauncherAloneAtADriveRoot",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = u"E:\\dplaunch.exe";
       f.currentDirectory = u"E:\\";
     },
     StartFailed(u"2") + Alone(u"E:\\")},
    {"LaunchersFolderInCyrillicLetters",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = kCyrillicFolder + u"\\dplaunch.exe";
       f.currentDirectory = kCyrillicFolder;
       f.files[kCyrillicFolder + u"\\driver.inf"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     StartFailed(u"2") + Incomplete(kCyrillicFolder + u"\\dpinst64.exe")},
    // A folder of the tool's name is passed over in either place, as a
    // missing tool.
    {"FolderNamedLikeTheToolInItsFolder",
     [](FakeKernel& f) {
       RunInItsFolderBeside(u"driver.inf")(f);
       f.files[kPackageTool] = FILE_ATTRIBUTE_DIRECTORY;
       f.createProcessError = ERROR_ACCESS_DENIED;
     },
     StartFailed(u"5") + Incomplete(kPackageTool)},
    {"FolderNamedLikeTheToolInTheCurrentDirectory",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.files[kWorkTool] = FILE_ATTRIBUTE_DIRECTORY;
       f.createProcessError = ERROR_ACCESS_DENIED;
     },
     StartFailed(u"5") + Missing(kPackageTool, kWorkTool)},
    {"FolderNamedLikeTheToolInBothPlaces",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.files[kPackageTool] = FILE_ATTRIBUTE_DIRECTORY;
       f.files[kWorkTool] = FILE_ATTRIBUTE_DIRECTORY;
       f.createProcessError = 6;
     },
     StartFailed(u"6") + Missing(kPackageTool, kWorkTool)},
    // A folder with room for "*.inf" after it, but not for DPInst.xml nor
    // the other build: what cannot be looked for is taken as held, so no
    // package is said to be a launcher alone.
    {"LaunchersFolderTooLongToLookInWhole",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPath = u"C:\\" + std::u16string(246, u'd') + u"\\dplaunch.exe";
       f.currentDirectory = u"C:\\" + std::u16string(246, u'd');
     },
     StartFailed(u"2") + Incomplete(u"C:\\" + std::u16string(246, u'd') + u"\\dpinst64.exe")},
    // An elevated prompt runs in the system folder, which is not searched:
    // the package's own folder is judged, as when run there.
    {"RunFromTheSystemFolder",
     [](FakeKernel& f) {
       RunInItsFolderBeside(u"driver.inf")(f);
       f.currentDirectory = u"C:\\Windows\\system32";
       f.files[u"C:\\Windows\\system32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     StartFailed(u"2") + Incomplete(kPackageTool)},
    {"NoPlaceToLookIn",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.launcherPathError = 5;
       f.currentDirectory = u"C:\\Windows";
     },
     u"No process created\r\n"},
    // A folder beside the launcher's whose name starts like it.
    {"CurrentDirectoryNamedLikeTheLaunchersFolder",
     [](FakeKernel& f) {
       FindNoTool(f);
       f.currentDirectory = u"C:\\packages";
     },
     StartFailed(u"2") + Missing(kPackageTool, u"C:\\packages\\dpinst64.exe")},
    // Opened inside a ZIP file, Explorer runs the launcher alone from a
    // folder below the temporary folder, often from System32.
    {"OpenedInsideAZipFile", OpenInsideZip(kTemp), StartFailed(u"2") + kOpenedInsideZip},
    {"TemporaryFolderInOtherLetterCase", OpenInsideZip(u"c:\\users\\ANN\\appdata\\local\\temp\\"),
     StartFailed(u"2") + kOpenedInsideZip},
    {"TemporaryFolderWithoutItsBackslash", OpenInsideZip(u"C:\\Users\\Ann\\AppData\\Local\\Temp"),
     StartFailed(u"2") + kOpenedInsideZip},
    {"TemporaryFolderAtADriveRoot",
     [](FakeKernel& f) {
       OpenInsideZip(u"C:\\")(f);
       f.launcherPath = u"C:\\Temp1_driver.zip\\dplaunch.exe";
     },
     StartFailed(u"2") + kOpenedInsideZip},
    {"TemporaryFolderInCyrillicLetters",
     [](FakeKernel& f) {
       OpenInsideZip(u"C:\\\u0410\u043D\u043D\u0430\\Temp\\")(f);
       f.launcherPath = u"C:\\\u0410\u041D\u041D\u0410\\Temp\\Temp1_driver.zip\\dplaunch.exe";
     },
     StartFailed(u"2") + kOpenedInsideZip},
    // Opened inside a ZIP file whatever the current directory.
    {"OpenedInsideAZipFileFromItsOwnFolder",
     [](FakeKernel& f) {
       OpenInsideZip(kTemp)(f);
       f.currentDirectory = kZipFolder;
     },
     StartFailed(u"2") + kOpenedInsideZip},
    // The temporary folder itself is no ZIP file's folder, nor is one
    // whose name only starts like it.
    {"LauncherInTheTemporaryFolderItself",
     [](FakeKernel& f) {
       OpenInsideZip(kTemp)(f);
       f.launcherPath = kTemp + u"dplaunch.exe";
     },
     StartFailed(u"2") + Alone(kTemp)},
    {"FolderNamedLikeTheTemporaryFolder",
     [](FakeKernel& f) {
       OpenInsideZip(kTemp)(f);
       f.launcherPath = u"C:\\Users\\Ann\\AppData\\Local\\Temporary\\d\\dplaunch.exe";
     },
     StartFailed(u"2") + Alone(u"C:\\Users\\Ann\\AppData\\Local\\Temporary\\d\\")},
    // Each in its short form or its long one.
    {"TemporaryFolderShortLauncherLong",
     [](FakeKernel& f) {
       OpenInsideZip(u"C:\\Users\\ANNSMI~1\\AppData\\Local\\Temp\\")(f);
       f.launcherPath =
           u"C:\\Users\\Ann Smith\\AppData\\Local\\Temp\\Temp1_driver.zip\\dplaunch.exe";
       f.shortForms = {{u"C:\\Users\\Ann Smith", u"C:\\Users\\ANNSMI~1"},
                       {u"C:\\Users\\ANNSMI~1\\AppData\\Local\\Temp\\Temp1_driver.zip",
                        u"C:\\Users\\ANNSMI~1\\AppData\\Local\\Temp\\TEMP1_~1.ZIP"}};
     },
     StartFailed(u"2") + kOpenedInsideZip},
    {"TemporaryFolderLongLauncherShort",
     [](FakeKernel& f) {
       OpenInsideZip(u"C:\\Users\\Ann Smith\\AppData\\Local\\Temp\\")(f);
       f.launcherPath = u"C:\\Users\\ANNSMI~1\\AppData\\Local\\Temp\\TEMP1_~1.ZIP\\dplaunch.exe";
       f.shortForms = {{u"C:\\Users\\Ann Smith", u"C:\\Users\\ANNSMI~1"}};
     },
     StartFailed(u"2") + kOpenedInsideZip},
    // Without short forms to be had, the paths as given.
    {"ShortFormsUnreadable",
     [](FakeKernel& f) {
       OpenInsideZip(kTemp)(f);
       f.shortFormError = 2;
     },
     StartFailed(u"2") + kOpenedInsideZip},
    // With no temporary folder to tell by, no ZIP file is claimed.
    {"TemporaryFolderUnreadable",
     [](FakeKernel& f) {
       OpenInsideZip(kTemp)(f);
       f.temporaryFolderError = 5;
     },
     StartFailed(u"2") + Alone(kZipFolder + u"\\")},
    {"TemporaryFolderTooLong",
     [](FakeKernel& f) {
       const std::u16string longTemp = u"C:\\" + std::u16string(270, u't') + u"\\";
       OpenInsideZip(longTemp)(f);
       f.launcherPath = longTemp + u"Temp1_driver.zip\\dplaunch.exe";
     },
     StartFailed(u"2") +
         Incomplete(u"C:\\" + std::u16string(270, u't') + u"\\Temp1_driver.zip\\dpinst64.exe")},
    // The path named is the one tried: beside the launcher where it is
    // there, else the current directory's.
    {"NoProgramBesideTheLauncher", FailToStart(ERROR_BAD_EXE_FORMAT),
     StartFailed(u"C1") + NotStarted(kPackageTool, kNoProgram)},
    {"NoProgramInTheCurrentDirectory",
     [](FakeKernel& f) {
       FailToStart(ERROR_BAD_EXE_FORMAT)(f);
       f.files = {{kWorkTool, FILE_ATTRIBUTE_ARCHIVE}};
     },
     StartFailed(u"C1") + NotStarted(kWorkTool, kNoProgram)},
    {"ProgramForAnotherMachine", FailToStart(ERROR_EXE_MACHINE_TYPE_MISMATCH),
     StartFailed(u"D8") + NotStarted(kPackageTool, kNoProgram)},
    {"DamagedBadFormat", FailToStart(ERROR_BAD_FORMAT),
     StartFailed(u"B") + NotStarted(kPackageTool, kDamaged)},
    {"DamagedSignature", FailToStart(ERROR_INVALID_EXE_SIGNATURE),
     StartFailed(u"BF") + NotStarted(kPackageTool, kDamaged)},
    {"DamagedMarkedInvalid", FailToStart(ERROR_EXE_MARKED_INVALID),
     StartFailed(u"C0") + NotStarted(kPackageTool, kDamaged)},
    {"DamagedImageHash", FailToStart(ERROR_INVALID_IMAGE_HASH),
     StartFailed(u"241") + NotStarted(kPackageTool, kDamaged)},
    {"DamagedFile", FailToStart(ERROR_FILE_CORRUPT),
     StartFailed(u"570") + NotStarted(kPackageTool, kDamaged)},
    {"AccessDenied", FailToStart(ERROR_ACCESS_DENIED),
     StartFailed(u"5") +
         NotStarted(kPackageTool, u"Access to it is denied, perhaps by a security program.\r\n")},
    {"AsksForElevation", FailToStart(ERROR_ELEVATION_REQUIRED),
     StartFailed(u"2E4") +
         NotStarted(kPackageTool,
                    u"Right-click the launcher and choose \"Run as administrator\".\r\n")},
    // Codes on either side of the ones that have words of their own.
    {"OtherCodeNamesThePathAlone", FailToStart(32),
     StartFailed(u"20") + NotStarted(kPackageTool, u"")},
    {"CodeAfterMarkedInvalid", FailToStart(194),
     StartFailed(u"C2") + NotStarted(kPackageTool, u"")},
    {"CodeBeforeInvalidSignature", FailToStart(190),
     StartFailed(u"BE") + NotStarted(kPackageTool, u"")},
    // Found beside the launcher, a path of 260 that Windows refuses, with
    // what each Windows says of it; one of 259 is no path too long.
    {"FoundButRefusedAsNotFound", FindInLongFolder(244, ERROR_FILE_NOT_FOUND),
     StartFailed(u"2") + TooLong(LongFolderTool(244))},
    {"FoundButRefusedAsAnInvalidName", FindInLongFolder(300, ERROR_INVALID_NAME),
     StartFailed(u"7B") + TooLong(LongFolderTool(300))},
    {"FoundButRefusedAsTooLong", FindInLongFolder(244, ERROR_FILENAME_EXCED_RANGE),
     StartFailed(u"CE") + TooLong(LongFolderTool(244))},
    {"FoundByAPathOf259", FindInLongFolder(243, ERROR_FILE_NOT_FOUND),
     StartFailed(u"2") + NotStarted(LongFolderTool(243), u"")},
    // A long path that fails for another reason is not said to be too long.
    {"FoundByALongPathButDenied", FindInLongFolder(300, ERROR_ACCESS_DENIED),
     StartFailed(u"5") + NotStarted(LongFolderTool(300),
                                    u"Access to it is denied, perhaps by a security program.\r\n")},
    {"FoundByALongPathButNoProgram", FindInLongFolder(244, ERROR_BAD_EXE_FORMAT),
     StartFailed(u"C1") + NotStarted(LongFolderTool(244), kNoProgram)},
    {"OutOfMemory", [](FakeKernel& f) { f.allocationsAllowed = 0; },
     u"Out of memory.\r\nToo little memory: close other programs and try again.\r\n"},
    {"OutOfMemoryForTheToolPath", [](FakeKernel& f) { f.allocationsAllowed = 1; },
     u"Out of memory.\r\nToo little memory: close other programs and try again.\r\n"},
    {"CurrentDirectoryTooLong",
     [](FakeKernel& f) { f.currentDirectory = u"C:\\" + std::u16string(297, u'd'); },
     u"Buffer too small; need 301 characters\r\n"
     u"The current directory's path is too long: use a shorter one.\r\n"},
    // Its system text is all there is to say.
    {"CurrentDirectoryUnreadable", [](FakeKernel& f) { f.currentDirectoryError = 5; },
     u"ERROR: GetCurrentDirectory(): 0x5: text\r\r\n\r\n"},
    {"WaitFails",
     [](FakeKernel& f) {
       f.waitResult = 0xFFFFFFFFu;
       f.waitError = 6;
       f.processExitCode = 0x103;
       f.threadExitCode = 0x103;
     },
     u"CreateProcess succeeded\r\nERROR: WaitForSingleObject: 0x6: text\r\r\n\r\n"
     u"Process exit code = 0x103\r\nThread exit code = 0x103\r\n"
     u"How dpinst64.exe ended is unknown: see DPINST.LOG in the Windows folder.\r\n"},
    {"ExitCodeUnread",
     [](FakeKernel& f) {
       f.processExitSucceeds = false;
       f.processExitError = 6;
     },
     u"CreateProcess succeeded\r\nProcess finished.\r\nERROR: GetExitCodeProcess(): 0x6: "
     u"text\r\r\n\r\nThread exit code = 0x0\r\n"
     u"How dpinst64.exe ended is unknown: see DPINST.LOG in the Windows folder.\r\n"},
    {"WaitAndExitCodeFail",
     [](FakeKernel& f) {
       f.waitResult = 0xFFFFFFFFu;
       f.waitError = 6;
       f.processExitSucceeds = false;
       f.processExitError = 6;
     },
     u"CreateProcess succeeded\r\nERROR: WaitForSingleObject: 0x6: text\r\r\n\r\n"
     u"ERROR: GetExitCodeProcess(): 0x6: text\r\r\n\r\nThread exit code = 0x0\r\n"
     u"How dpinst64.exe ended is unknown: see DPINST.LOG in the Windows folder.\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Failures, FailureAdviceTest, ::testing::ValuesIn(kAdviceCases),
                         [](const ::testing::TestParamInfo<AdviceCase>& info) {
                           return std::string(info.param.name);
                         });

// On 32-bit Windows the tool is the other build, and the lines name it.
TEST(FailureAdvice, NamesThe32BitBuild) {
  PrepareOwnWindow();
  FakeKernel& fake = Fake();
  FindNoTool(fake);
  fake.wow64DirectoryResult = 0;
  fake.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
  EXPECT_EQ(RunInOwnWindow(),
            u"Running dpinst depending on the underlying platform\r\nWe are on a 32-bit OS.\r\n" +
                StartFailed(u"2") +
                Missing(u"C:\\package\\dpinst86.exe", u"D:\\work\\dpinst86.exe", u"dpinst86.exe") +
                kWaitLine);
  ResetFake();
}

// A tool in a subfolder: the ZIP file is judged by the launcher's own
// folder, not the tool's, below the temporary folder or in it.
TEST(FailureAdvice, JudgesTheZipFileByTheLaunchersFolder) {
  const PackageTools subfolders = {{L"x64\\DPInst.exe", L"DPInst.exe"},
                                   {L"x86\\DPInst.exe", L"DPInst.exe"}};
  struct Place {
    const char* name;
    std::u16string launcherFolder;
    std::u16string advice;
  };
  const Place places[] = {
      {"below the temporary folder", kZipFolder + u"\\", kOpenedInsideZip},
      {"in the temporary folder itself", kTemp, Alone(kTemp)},
  };
  for (const Place& place : places) {
    PrepareOwnWindow();
    OpenInsideZip(kTemp)(Fake());
    Fake().launcherPath = place.launcherFolder + u"dplaunch.exe";
    Fake().createProcessError = ERROR_PATH_NOT_FOUND;
    EXPECT_EQ(RunInOwnWindow(kKeyWaitAfterFailure, subfolders),
              kHead + StartFailed(u"3") + place.advice + kWaitLine)
        << place.name;
  }
  ResetFake();
}

// The searches of the launcher's folder are closed again.
TEST(FailureAdvice, ClosesItsSearches) {
  PrepareOwnWindow();
  RunInItsFolderBeside(u"driver.inf")(Fake());
  Fake().files[u"C:\\package\\a.inf"] = FILE_ATTRIBUTE_DIRECTORY;
  RunInOwnWindow();
  EXPECT_EQ(Fake().searchesOpen, 0);
  ResetFake();
}

// Where nobody waits, a failed run writes its lines and not a byte more.
TEST(FailureAdvice, NothingWhereTheLauncherDoesNotWait) {
  struct NoWait {
    const char* name;
    std::function<void(FakeKernel&)> script;
    KeyWaitRule rule;
  };
  const NoWait cases[] = {
      {"a pipe",
       [](FakeKernel& f) {
         f.stdoutType = FILE_TYPE_PIPE;
         f.stdoutConsole = false;
       },
       kKeyWaitAfterFailure},
      {"a console shared with a shell", [](FakeKernel& f) { f.consoleProcesses = 2; },
       kKeyWaitAfterFailure},
      {"a hidden console", [](FakeKernel& f) { f.consoleWindowVisible = false; }, kKeyWaitAlways},
      {"input redirected", [](FakeKernel& f) { f.stdinConsole = false; }, kKeyWaitAlways},
      // The wait is given up, and the advice with it: no advice without
      // the wait line after it.
      {"input that cannot be flushed", [](FakeKernel& f) { f.flushSucceeds = false; },
       kKeyWaitAfterFailure},
      {"a launcher that never waits", [](FakeKernel&) {}, kKeyWaitNever},
  };
  for (const NoWait& run : cases) {
    PrepareOwnWindow();
    FakeKernel& fake = Fake();
    FindNoTool(fake);
    run.script(fake);
    const std::u16string shown = RunInOwnWindow(run.rule);
    const std::u16string lines = kHead + StartFailed(u"2");
    if (fake.stdoutConsole) {
      EXPECT_EQ(shown, lines) << run.name;
    } else {
      EXPECT_EQ(fake.written, ToBytes(lines)) << run.name;
    }
    // Not even asked where the launcher lies.
    for (const std::string& call : fake.calls) {
      EXPECT_TRUE(call != "GetTempPathW" && call != "CompareStringW" &&
                  call != "GetShortPathNameW" && call != "FindFirstFileW")
          << run.name << ": " << call;
    }
  }
  ResetFake();
}

// A run without a failure of the launcher's own has nothing to advise on,
// also where the launcher always waits.
TEST(FailureAdvice, NothingAfterARunThatDidNotFail) {
  const DWORD codes[] = {0, 0xE0000242u};
  for (DWORD code : codes) {
    PrepareOwnWindow();
    Fake().processExitCode = code;
    Fake().threadExitCode = code;
    const std::u16string hex = code == 0 ? u"0" : u"E0000242";
    EXPECT_EQ(RunInOwnWindow(kKeyWaitAlways),
              kHead + u"CreateProcess succeeded\r\nProcess finished.\r\nProcess exit code = 0x" +
                  hex + u"\r\nThread exit code = 0x" + hex + u"\r\n" + kWaitLine);
  }
  ResetFake();
}

}  // namespace

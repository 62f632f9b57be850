#include "windows_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

struct FolderCase {
  const char* name;
  std::function<void(FakeKernel&)> script;
  std::u16string directory;
  bool windowsOwn;
};

void PrintTo(const FolderCase& value, std::ostream* stream) { *stream << value.name; }

class IsWindowsOwnFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

TEST_P(IsWindowsOwnFolderTest, TellsWindowsFoldersInEveryForm) {
  const FolderCase& folder = GetParam();
  folder.script(Fake());
  std::vector<wchar_t> directory(folder.directory.begin(), folder.directory.end());
  directory.push_back(L'\0');
  EXPECT_EQ(IsWindowsOwnFolder(directory.data()), folder.windowsOwn);
  // Asking is all.
  EXPECT_TRUE(Fake().written.empty());
  EXPECT_TRUE(Fake().allocations.empty());
}

void AsIs(FakeKernel&) {}

// A 32-bit Windows: the call is there and refused, or not there at all.
void Without32BitFolder(FakeKernel& f) {
  f.wow64DirectoryResult = 0;
  f.wow64DirectoryError = ERROR_CALL_NOT_IMPLEMENTED;
}

const FolderCase kFolderCases[] = {
    {"SystemFolder", AsIs, u"C:\\Windows\\system32", true},
    {"SystemFolderInCapitals", AsIs, u"C:\\WINDOWS\\SYSTEM32", true},
    {"SystemFolderInSmallLetters", AsIs, u"c:\\windows\\system32", true},
    {"SystemFolderWithATrailingBackslash", AsIs, u"C:\\Windows\\System32\\", true},
    {"SystemFolderInItsLongForm", AsIs, u"\\\\?\\C:\\Windows\\System32", true},
    {"WindowsFolder", AsIs, u"C:\\Windows", true},
    {"WindowsFolderWithATrailingBackslash", AsIs, u"c:\\windows\\", true},
    {"32BitSystemFolder", AsIs, u"C:\\Windows\\SysWOW64", true},
    {"32BitSystemFolderInSmallLettersWithABackslash", AsIs, u"c:\\windows\\syswow64\\", true},
    {"WindowsFolderAsTheKernelGivesItWithABackslash",
     [](FakeKernel& f) { f.windowsDirectory = u"D:\\WINNT\\"; }, u"D:\\winnt", true},
    {"WindowsAtADriveRoot", [](FakeKernel& f) { f.windowsDirectory = u"E:\\"; }, u"E:\\", true},
    {"AFolderBelowTheSystemFolder", AsIs, u"C:\\Windows\\System32\\drivers", false},
    {"AFolderThatStartsLikeTheWindowsFolder", AsIs, u"C:\\Windows2", false},
    {"AFolderThatIsAPartOfTheWindowsFolder", AsIs, u"C:\\Window", false},
    {"TwoBackslashesAtTheEnd", AsIs, u"C:\\Windows\\\\", false},
    {"TheSameNamesOnAnotherDrive", AsIs, u"D:\\Windows\\system32", false},
    {"APackageFolder", AsIs, u"C:\\package", false},
    {"ANetworkShare", AsIs, u"\\\\server\\Windows", false},
    {"EveryLetterAToZ",
     [](FakeKernel& f) { f.windowsDirectory = u"C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ"; },
     u"c:\\abcdefghijklmnopqrstuvwxyz", true},
    {"TheSignBeforeAIsNotFolded", [](FakeKernel& f) { f.windowsDirectory = u"C:\\x@"; }, u"C:\\x`",
     false},
    {"TheSignAfterZIsNotFolded", [](FakeKernel& f) { f.windowsDirectory = u"C:\\x["; }, u"C:\\x{",
     false},
    {"LettersBeyondAToZAreNotFolded", [](FakeKernel& f) { f.windowsDirectory = u"C:\\\u00c9"; },
     u"C:\\\u00e9", false},
    {"SysWOW64OnA32BitWindowsIsAFolderLikeAnyOther", Without32BitFolder, u"C:\\Windows\\SysWOW64",
     false},
    {"SysWOW64WhereTheKernelLacksTheCall", [](FakeKernel& f) { f.wow64ExportPresent = false; },
     u"C:\\Windows\\SysWOW64", false},
    {"SysWOW64WhereKernel32IsNotFound", [](FakeKernel& f) { f.kernel32Present = false; },
     u"C:\\Windows\\SysWOW64", false},
    {"ASystemFolderTooLongForTheBuffer",
     [](FakeKernel& f) { f.systemDirectory = u"C:\\" + std::u16string(300, u's'); },
     u"C:\\" + std::u16string(256, u's'), false},
    // A folder that cannot be read cannot be told from the current one.
    {"WindowsFolderUnreadable", [](FakeKernel& f) { f.windowsDirectoryError = 5; }, u"C:\\package",
     true},
    {"SystemFolderUnreadable", [](FakeKernel& f) { f.systemDirectoryError = 5; }, u"C:\\package",
     true},
    {"32BitSystemFolderUnreadable",
     [](FakeKernel& f) {
       f.wow64DirectoryResult = 0;
       f.wow64DirectoryError = 5;
     },
     u"C:\\package", true},
};

INSTANTIATE_TEST_SUITE_P(Folders, IsWindowsOwnFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

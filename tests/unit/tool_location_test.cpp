#include "tool_location.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

std::vector<wchar_t> ToWide(const std::u16string& text) {
  std::vector<wchar_t> wide(text.begin(), text.end());
  wide.push_back(L'\0');
  return wide;
}

struct LocationCase {
  const char* name;
  std::function<void(FakeKernel&)> script;
  std::u16string currentDirectory;
  std::u16string expected;
  // The current directory is one of Windows' own folders, so the path
  // beside the launcher is tried again in its place.
  bool besideTriedAgain = false;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LocationCase& value, std::ostream* stream) { *stream << value.name; }

class FindPackageToolTest : public ::testing::TestWithParam<LocationCase> {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

TEST_P(FindPackageToolTest, LooksBesideTheLauncherThenInTheCurrentDirectoryOnly) {
  const LocationCase& location = GetParam();
  FakeKernel& fake = Fake();
  fake.files.clear();
  location.script(fake);
  const std::vector<wchar_t> directory = ToWide(location.currentDirectory);

  wchar_t* beside = reinterpret_cast<wchar_t*>(0x1);
  wchar_t* path = reinterpret_cast<wchar_t*>(0x1);
  ASSERT_TRUE(FindPackageTool(fake.heap, directory.data(), L"dpinst64.exe", &path, &beside));

  ASSERT_NE(path, nullptr);
  EXPECT_EQ(ToU16(path), location.expected);
  // The path beside the launcher is handed on exactly where it was looked
  // at and is no file: then the path taken is the current directory's.
  const std::u16string folder = fake.launcherPath.substr(0, fake.launcherPath.rfind(u'\\') + 1);
  // No folder is known where the launcher's path cannot be read whole.
  const bool lookedBeside =
      fake.launcherPathError == 0 && fake.launcherPath.size() < 32768 && !folder.empty();
  const std::u16string besidePath = folder + u"dpinst64.exe";
  const bool fallsBack =
      lookedBeside && (location.expected != besidePath || location.besideTriedAgain);
  ASSERT_EQ(beside != nullptr, fallsBack) << (beside != nullptr ? "handed on" : "not handed on");
  if (beside != nullptr) {
    EXPECT_EQ(ToU16(beside), besidePath);
  }
  // Only those paths are left for the caller; each is exactly its size.
  int kept = 0;
  for (const FakeAllocation& allocation : fake.allocations) {
    if (allocation.frees == 0) {
      ++kept;
      const bool isPath = allocation.memory == static_cast<void*>(path);
      EXPECT_TRUE(isPath || allocation.memory == static_cast<void*>(beside));
      EXPECT_EQ(allocation.bytes, ((isPath ? location.expected : besidePath).size() + 1) * 2);
    }
  }
  EXPECT_EQ(kept, fallsBack ? 2 : 1);
  EXPECT_EQ(HeapFree(fake.heap, 0, path), TRUE);
  if (beside != nullptr) {
    EXPECT_EQ(HeapFree(fake.heap, 0, beside), TRUE);
  }
  EXPECT_EQ(fake.badFrees, 0);
  // Asking is all: nothing is written while the tool is looked for.
  EXPECT_TRUE(fake.written.empty());
}

const std::u16string kLongFolder = u"C:\\" + std::u16string(590, u'f');

const LocationCase kLocationCases[] = {
    {"BesideTheLauncher",
     [](FakeKernel& f) {
       f.files[u"C:\\package\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
       f.files[u"D:\\work\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"C:\\package\\dpinst64.exe"},
    {"InTheCurrentDirectoryWhenNotBesideTheLauncher",
     [](FakeKernel& f) { f.files[u"D:\\work\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE; },
     u"D:\\work", u"D:\\work\\dpinst64.exe"},
    {"InNeitherPlaceNamesTheCurrentDirectory", [](FakeKernel&) {}, u"D:\\work",
     u"D:\\work\\dpinst64.exe"},
    {"DirectoryNamedLikeTheToolIsNotTheTool",
     [](FakeKernel& f) { f.files[u"C:\\package\\dpinst64.exe"] = FILE_ATTRIBUTE_DIRECTORY; },
     u"D:\\work", u"D:\\work\\dpinst64.exe"},
    {"DriveRootAsCurrentDirectory", [](FakeKernel&) {}, u"D:\\", u"D:\\dpinst64.exe"},
    {"LauncherAtADriveRoot",
     [](FakeKernel& f) {
       f.launcherPath = u"E:\\dplaunch.exe";
       f.files[u"E:\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"E:\\dpinst64.exe"},
    {"LauncherPathLongerThanMaxPath",
     [](FakeKernel& f) {
       // Asked in its \\?\ form: a Windows without long-path support
       // finds no plain path this long.
       f.launcherPath = kLongFolder + u"\\dplaunch.exe";
       f.files[kLongFolder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", kLongFolder + u"\\dpinst64.exe"},
    {"LauncherPathUnreadable",
     [](FakeKernel& f) {
       f.launcherPathError = 5;
       f.files[u"C:\\package\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"D:\\work\\dpinst64.exe"},
    {"LauncherPathLongerThanAnyPath",
     [](FakeKernel& f) {
       const std::u16string folder = u"C:\\" + std::u16string(40000, u'f');
       f.launcherPath = folder + u"\\dplaunch.exe";
       f.files[folder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
       // A read cut short at any length keeps only "C:\" as the folder.
       f.files[u"C:\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"D:\\work\\dpinst64.exe"},
    {"LongPathOnANetworkShare",
     [](FakeKernel& f) {
       const std::u16string folder = u"\\\\server\\share\\" + std::u16string(300, u'f');
       f.launcherPath = folder + u"\\dplaunch.exe";
       f.files[folder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"\\\\server\\share\\" + std::u16string(300, u'f') + u"\\dpinst64.exe"},
    {"LongPathAlreadyInItsLongForm",
     [](FakeKernel& f) {
       f.launcherPath = u"\\\\?\\" + kLongFolder + u"\\dplaunch.exe";
       f.files[kLongFolder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"\\\\?\\" + kLongFolder + u"\\dpinst64.exe"},
    {"LongPathInTheDeviceForm",
     [](FakeKernel& f) {
       // Only \\?\ lifts the length limit: a long \\.\ path is asked
       // about in that form.
       f.launcherPath = u"\\\\.\\" + kLongFolder + u"\\dplaunch.exe";
       f.files[kLongFolder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
       f.files[u"D:\\work\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"D:\\work", u"\\\\.\\" + kLongFolder + u"\\dpinst64.exe"},
    {"LauncherPathWithoutAFolder", [](FakeKernel& f) { f.launcherPath = u"dplaunch.exe"; },
     u"D:\\work", u"D:\\work\\dpinst64.exe"},
    // Elevated, or opened inside a ZIP file, a launcher alone in its folder
    // may run in the system folder, which holds a same-named program.
    {"SystemFolderIsNotSearched",
     [](FakeKernel& f) {
       f.files[u"C:\\Windows\\system32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"C:\\Windows\\system32", u"C:\\package\\dpinst64.exe", true},
    {"TheToolBesideTheLauncherRunsInTheSystemFolder",
     [](FakeKernel& f) {
       f.files[u"C:\\package\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
       f.files[u"C:\\Windows\\system32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
     },
     u"C:\\Windows\\system32", u"C:\\package\\dpinst64.exe"},
};

INSTANTIATE_TEST_SUITE_P(Locations, FindPackageToolTest, ::testing::ValuesIn(kLocationCases),
                         [](const ::testing::TestParamInfo<LocationCase>& info) {
                           return std::string(info.param.name);
                         });

// No storage anywhere on the way starts nothing: falling back to the current
// directory would take a tool that the package may not hold.
TEST(FindPackageToolOutOfStorage, GivesNoPathAndLeavesNothingAllocated) {
  struct Refusal {
    const char* name;
    std::function<void(FakeKernel&)> script;
  };
  const Refusal refusals[] = {
      {"the first buffer for the launcher's path", [](FakeKernel& f) { f.allocationsAllowed = 0; }},
      {"a larger buffer for a long launcher path",
       [](FakeKernel& f) {
         f.launcherPath = u"C:\\" + std::u16string(20000, u'f') + u"\\dplaunch.exe";
         f.largestAllocation = 65535;
       }},
      // Refused alone, so the current directory's join would get storage.
      {"the path beside the launcher", [](FakeKernel& f) { f.refusedAllocation = 2; }},
      {"the \\\\?\\ form of a long path beside the launcher",
       [](FakeKernel& f) {
         f.launcherPath = kLongFolder + u"\\dplaunch.exe";
         f.files[kLongFolder + u"\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
         // The launcher's path in 260, 520 and 1040 characters, the join.
         f.refusedAllocation = 5;
       }},
      {"the path in the current directory",
       [](FakeKernel& f) {
         f.launcherPathError = 5;
         f.allocationsAllowed = 1;
       }},
  };
  for (const Refusal& refusal : refusals) {
    ResetFake();
    FakeKernel& fake = Fake();
    fake.files[u"D:\\work\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
    refusal.script(fake);
    wchar_t* beside = nullptr;
    wchar_t* path = nullptr;
    EXPECT_FALSE(FindPackageTool(fake.heap, L"D:\\work", L"dpinst64.exe", &path, &beside))
        << refusal.name;
    EXPECT_EQ(path, nullptr) << refusal.name;
    if (beside != nullptr) {
      HeapFree(fake.heap, 0, beside);
    }
    for (const FakeAllocation& allocation : fake.allocations) {
      EXPECT_EQ(allocation.frees, 1) << refusal.name;
    }
    EXPECT_EQ(fake.badFrees, 0) << refusal.name;
  }
  ResetFake();
}

// With the launcher's folder unknown, a current directory of Windows' own
// leaves no place to look in: no path at all, rather than the system's.
TEST(FindPackageToolInASystemFolder, GivesNoPathWhereTheLauncherFolderIsUnknown) {
  ResetFake();
  FakeKernel& fake = Fake();
  fake.launcherPathError = 5;
  fake.files[u"C:\\Windows\\system32\\dpinst64.exe"] = FILE_ATTRIBUTE_ARCHIVE;
  wchar_t* beside = reinterpret_cast<wchar_t*>(0x1);
  wchar_t* path = reinterpret_cast<wchar_t*>(0x1);
  EXPECT_TRUE(
      FindPackageTool(fake.heap, L"C:\\Windows\\system32", L"dpinst64.exe", &path, &beside));
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(beside, nullptr);
  for (const FakeAllocation& allocation : fake.allocations) {
    EXPECT_EQ(allocation.frees, 1);
  }
  ResetFake();
}

TEST(ReadLauncherPath, AFailedReadIsNotRetried) {
  ResetFake();
  Fake().launcherPathError = 5;
  wchar_t* beside = nullptr;
  wchar_t* path = nullptr;
  ASSERT_TRUE(FindPackageTool(Fake().heap, L"D:\\work", L"dpinst64.exe", &path, &beside));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(beside, nullptr);
  EXPECT_EQ(Fake().launcherPathSizesGiven, std::vector<DWORD>{260});
  HeapFree(Fake().heap, 0, path);
  ResetFake();
}

TEST(ReadLauncherPath, GrowsTheBufferUntilTheWholePathFits) {
  struct Growth {
    std::size_t pathLength;
    std::vector<DWORD> sizes;
  };
  const Growth growths[] = {
      {259, {260}},
      {260, {260, 520}},
      {600, {260, 520, 1040}},
      {32767, {260, 520, 1040, 2080, 4160, 8320, 16640, 32768}},
      {32768, {260, 520, 1040, 2080, 4160, 8320, 16640, 32768}},
  };
  for (const Growth& growth : growths) {
    ResetFake();
    FakeKernel& fake = Fake();
    fake.launcherPath = u"C:\\" + std::u16string(growth.pathLength - 16, u'f') + u"\\dplaunch.exe";
    ASSERT_EQ(fake.launcherPath.size(), growth.pathLength);
    wchar_t* beside = nullptr;
    wchar_t* path = nullptr;
    ASSERT_TRUE(FindPackageTool(fake.heap, L"D:\\work", L"dpinst64.exe", &path, &beside));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(fake.launcherPathSizesGiven, growth.sizes) << growth.pathLength;
    HeapFree(fake.heap, 0, path);
    if (beside != nullptr) {
      HeapFree(fake.heap, 0, beside);
    }
  }
  ResetFake();
}

}  // namespace

#include "wide_string_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_kernel.h"

namespace {

const DWORD kUntouchedCount = 99;
const wchar_t kUntouchedUnit = L'#';

struct CopyCase {
  const char* name;
  std::u16string source;
  bool sourceTerminated;  // false: the source ends where its storage ends
  DWORD capacity;
  DWORD maximum;
  bool withCount;
  std::int32_t status;
  bool destinationWritten;
  std::u16string destination;
  DWORD count;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CopyCase& value, std::ostream* stream) { *stream << value.name; }

class CopyWideStringBoundedTest : public ::testing::TestWithParam<CopyCase> {};

// Source and destination sit in storage of exactly their size, so a read or
// write past either one is caught by the address sanitizer.
TEST_P(CopyWideStringBoundedTest, CopiesWithinBounds) {
  const CopyCase& copy = GetParam();
  const std::size_t sourceUnits = copy.source.size() + (copy.sourceTerminated ? 1 : 0);
  wchar_t* source = static_cast<wchar_t*>(
      std::malloc(sourceUnits * sizeof(wchar_t) + (sourceUnits == 0 ? 1 : 0)));
  for (std::size_t i = 0; i < copy.source.size(); ++i) {
    source[i] = static_cast<wchar_t>(copy.source[i]);
  }
  if (copy.sourceTerminated) {
    source[copy.source.size()] = L'\0';
  }
  const std::size_t destinationUnits =
      copy.capacity == 0 || copy.capacity > 16 ? 16 : copy.capacity;
  wchar_t* destination = static_cast<wchar_t*>(std::malloc(destinationUnits * sizeof(wchar_t)));
  for (std::size_t i = 0; i < destinationUnits; ++i) {
    destination[i] = kUntouchedUnit;
  }
  DWORD count = kUntouchedCount;

  const std::int32_t status = CopyWideStringBounded(
      destination, copy.capacity, copy.withCount ? &count : nullptr, source, copy.maximum);

  EXPECT_EQ(status, copy.status);
  if (copy.destinationWritten) {
    EXPECT_EQ(ToU16(destination), copy.destination);
  } else {
    // Compared as numbers: the test library takes wchar_t at its own width.
    EXPECT_EQ(static_cast<unsigned>(destination[0]), static_cast<unsigned>(kUntouchedUnit));
  }
  EXPECT_EQ(count, copy.withCount ? copy.count : kUntouchedCount);
  std::free(destination);
  std::free(source);
}

const std::int32_t kOk = 0;
const std::int32_t kInvalid = static_cast<std::int32_t>(0x80070057u);
const std::int32_t kShort = static_cast<std::int32_t>(0x8007007Au);

const CopyCase kCopyCases[] = {
    {"CapacityZero", u"abc", true, 0, 10, true, kInvalid, false, u"", kUntouchedCount},
    {"CapacityAboveLimit", u"abc", true, 0x80000000u, 10, true, kInvalid, false, u"",
     kUntouchedCount},
    {"CapacityAllOnes", u"abc", true, 0xFFFFFFFFu, 10, true, kInvalid, false, u"", kUntouchedCount},
    {"CapacityAtLimit", u"abc", true, 0x7FFFFFFFu, 0x7FFFFFFEu, true, kOk, true, u"abc", 3},
    {"ExactFit", u"dpinst64.exe", true, 13, 0x7FFFFFFEu, true, kOk, true, u"dpinst64.exe", 12},
    {"ExactFitWithoutCount", u"dpinst86.exe", true, 13, 0x7FFFFFFEu, false, kOk, true,
     u"dpinst86.exe", 0},
    {"OneShortIsCut", u"abcd", true, 4, 0x7FFFFFFEu, true, kShort, true, u"abc", 3},
    {"CapacityOneTakesOnlyTerminator", u"abc", true, 1, 10, true, kShort, true, u"", 0},
    {"EmptySource", u"", true, 1, 10, true, kOk, true, u"", 0},
    {"StopsAtMaximum", u"abc", true, 8, 2, true, kOk, true, u"ab", 2},
    // Both limits run out on the same character: the capacity wins.
    {"CapacityAndMaximumRunOutTogether", u"dpinst64.exe", true, 5, 5, true, kShort, true, u"dpin",
     4},
    {"MaximumZero", u"abc", true, 8, 0, true, kOk, true, u"", 0},
    {"UnterminatedSourceStopsAtCapacity", u"abc", false, 3, 10, true, kShort, true, u"ab", 2},
    {"UnterminatedSourceStopsAtMaximum", u"abc", false, 8, 3, true, kOk, true, u"abc", 3},
    {"CutWithoutCount", u"abcdef", true, 3, 10, false, kShort, true, u"ab", 0},
};

INSTANTIATE_TEST_SUITE_P(Copies, CopyWideStringBoundedTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

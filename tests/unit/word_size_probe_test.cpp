#include "word_size_probe.h"

#include <gtest/gtest.h>

#include "fake_kernel.h"

namespace {

struct ProbeCase {
  const char* name;
  bool kernel32Present;
  bool exportPresent;
  UINT result;
  DWORD error;       // left by a failed call
  DWORD staleError;  // left over from before the probe
  int expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ProbeCase& value, std::ostream* stream) { *stream << value.name; }

class WordSizeProbeTest : public ::testing::TestWithParam<ProbeCase> {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }
};

TEST_P(WordSizeProbeTest, Answers) {
  const ProbeCase& probe = GetParam();
  FakeKernel& fake = Fake();
  fake.kernel32Present = probe.kernel32Present;
  fake.wow64ExportPresent = probe.exportPresent;
  fake.wow64DirectoryResult = probe.result;
  fake.wow64DirectoryError = probe.error;
  fake.lastError = probe.staleError;

  EXPECT_EQ(IsWindows64Bit(), probe.expected);
  EXPECT_EQ(fake.moduleNameAsked, u"kernel32.dll");
  if (probe.kernel32Present) {
    EXPECT_EQ(fake.procedureNameAsked, "GetSystemWow64DirectoryW");
  }
  if (probe.kernel32Present && probe.exportPresent) {
    EXPECT_EQ(fake.wow64DirectorySizeGiven, 260u);
  }
  // The probe writes nothing and holds nothing.
  EXPECT_TRUE(fake.written.empty());
  EXPECT_TRUE(fake.closed.empty());
}

const ProbeCase kProbeCases[] = {
    {"Windows64", true, true, 20, 0, 0, 1},
    {"Windows64ReportsBufferTooSmall", true, true, 300, 0, 0, 1},
    // A successful call leaves the last error as it was; only a failed one
    // is answered by its code.
    {"Windows64AfterAStaleError120", true, true, 20, 0, ERROR_CALL_NOT_IMPLEMENTED, 1},
    {"Windows32RefusesTheCall", true, true, 0, ERROR_CALL_NOT_IMPLEMENTED, 0, 0},
    {"Windows32RefusesTheCallAfterAStaleError", true, true, 0, ERROR_CALL_NOT_IMPLEMENTED, 5, 0},
    {"OtherFailureCountsAs64Bit", true, true, 0, 5, 0, 1},
    {"OtherFailureAfterAStaleError120", true, true, 0, 5, ERROR_CALL_NOT_IMPLEMENTED, 1},
    {"KernelWithoutTheExport", true, false, 0, 0, 0, 0},
    {"Kernel32NotFound", false, true, 20, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Probes, WordSizeProbeTest, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

/*
 * Checks how the tool's packed 32-bit exit code becomes 0, 3010 or 1603, and which status the
 * launcher itself returns under each of its three settings. The first table makes one test per
 * row; the second runs its rows in one test, and its last column applies the first table's mapping
 * only to a tool known to have ended. Nothing is shared between rows, so their order is free.
 */
#include "exit_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct InstallerCase {
  const char* name;
  DWORD toolExitCode;
  // In the Windows Installer convention 3010 is success with a restart needed and 1603 is a failed
  // installation.
  DWORD status;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside the struct for
// failures to show the row's name.
void PrintTo(const InstallerCase& value, std::ostream* stream) { *stream << value.name; }

class ReadInstallerExitCodeTest : public ::testing::TestWithParam<InstallerCase> {};

// Failure outranks restart: 0x40010001 has the restart flag but also one package not installed, so
// it gives 1603, while 0x40000200 gives 3010. A flag bit other than 0x40 means failure too.
TEST_P(ReadInstallerExitCodeTest, ReadsTheToolsFieldsInTheInstallerConvention) {
  EXPECT_EQ(ReadInstallerExitCode(GetParam().toolExitCode), GetParam().status);
}

// 0xWWXXYYZZ: WW flags (0x80 a package not installed, 0x40 restart needed),
// XX packages not installed, YY only copied to the driver store, ZZ
// installed on a device.
const InstallerCase kInstallerCases[] = {
    {"NothingToDo", 0x00000000u, 0},
    {"OneInstalled", 0x00000001u, 0},
    {"ManyInstalled", 0x000000FFu, 0},
    {"OnlyCopiedToTheStore", 0x00000100u, 0},
    {"InstalledAndCopied", 0x0000FFFFu, 0},
    {"InstalledRestartNeeded", 0x40000001u, 3010},
    {"RestartFlagAlone", 0x40000000u, 3010},
    {"CopiedRestartNeeded", 0x40000200u, 3010},
    {"OneNotInstalled", 0x00010000u, 1603},
    {"ManyNotInstalled", 0x00FF0000u, 1603},
    {"NotInstalledCountOfTheHighBitAlone", 0x00800000u, 1603},
    {"NotInstalledWithOthersInstalled", 0x00010001u, 1603},
    {"NotInstalledRestartNeeded", 0x40010001u, 1603},
    {"FailureFlag", 0x80000000u, 1603},
    {"FailureFlagAndRestart", 0xC0000001u, 1603},
    {"FailureFlagWithCounts", 0x80010001u, 1603},
    {"CrashCode", 0xC0000005u, 1603},
    {"StackOverflowCode", 0xC00000FDu, 1603},
    {"OtherFlagBit", 0x01000000u, 1603},
    {"OtherFlagBitWithRestart", 0x41000001u, 1603},
    {"AllBits", 0xFFFFFFFFu, 1603},
};

INSTANTIATE_TEST_SUITE_P(ToolCodes, ReadInstallerExitCodeTest, ::testing::ValuesIn(kInstallerCases),
                         [](const ::testing::TestParamInfo<InstallerCase>& info) {
                           // GoogleTest takes only letters, digits and underscores here, and each
                           // name must be unique.
                           return std::string(info.param.name);
                         });

TEST(SelectExitStatusTest, FollowsTheRuleForEveryWayARunEnds) {
  struct Row {
    LaunchOutcome outcome;
    DWORD zero;
    DWORD tool;
    DWORD installer;
  };
  const Row rows[] = {
      {{kToolEnded, 0}, 0, 0, 0},
      {{kToolEnded, 0x40000001u}, 0, 0x40000001u, 3010},
      {{kToolEnded, 0xC0000005u}, 0, 0xC0000005u, 1603},
      // Read while the tool may still run: no result of it.
      {{kToolEndUnknown, 0x103}, 0, 0x103, 1603},
      {{kToolEndUnknown, 0}, 0, 0, 1603},
      // The launcher's own failures keep their codes, never a mapped one.
      {{kLaunchFailed, 2}, 0, 2, 2},
      {{kLaunchFailed, 0xC1}, 0, 0xC1, 0xC1},
      {{kLaunchFailed, 740}, 0, 740, 740},
      {{kLaunchFailed, 8}, 0, 8, 8},
      {{kLaunchFailed, 122}, 0, 122, 122},
      {{kLaunchFailed, 0x40000001u}, 0, 0x40000001u, 0x40000001u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "end " << row.outcome.end << ", code " << row.outcome.code);
    EXPECT_EQ(SelectExitStatus(kExitStatusZero, row.outcome), row.zero);
    EXPECT_EQ(SelectExitStatus(kExitStatusTool, row.outcome), row.tool);
    // The same code 0x40000001 gives 3010 from a tool that ended, but stays as it is when the
    // launch failed.
    EXPECT_EQ(SelectExitStatus(kExitStatusInstaller, row.outcome), row.installer);
  }
}

}  // namespace

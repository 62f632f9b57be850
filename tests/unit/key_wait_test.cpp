#include "key_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

const std::u16string kWaitLine = u"Press any key to close this window.\r\n";
const LaunchOutcome kNoTool = {kLaunchFailed, 2};
const LaunchOutcome kToolFailed = {kToolEnded, 0x80010000u};

// As the process entry runs it: after the run's lines, with the outcome.
void WaitAfterRun(KeyWaitRule rule, LaunchOutcome outcome) {
  ConsoleOutput output;
  OpenConsoleOutput(&output, kFileTextLatin1);
  WriteFormatted(&output, "No process created\n");
  FlushConsoleOutput(&output);
  // A run that failed as the outcome says, with nothing to advise on.
  LaunchRecord record = {};
  WaitForKeyBeforeClosing(&output, rule, outcome, &record, L"dpinst86.exe");
  FlushConsoleOutput(&output);
}

bool Called(const char* name) {
  const std::vector<std::string>& calls = Fake().calls;
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

class KeyWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    MakeOwnConsoleWindow();
    Fake().input = {KeyEvent('A', true)};
  }
  void TearDown() override { ResetFake(); }

  // The run's lines stay as they were, and the wait line follows them or not.
  static void ExpectWait(bool waited) {
    const FakeKernel& fake = Fake();
    const std::u16string lines = u"No process created\r\n";
    const std::u16string shown = fake.stdoutConsole
                                     ? fake.consoleWritten
                                     : std::u16string(fake.written.begin(), fake.written.end());
    EXPECT_EQ(shown, waited ? lines + kWaitLine : lines);
    EXPECT_EQ(Called("ReadConsoleInputW"), waited);
    EXPECT_EQ(fake.librariesFreed, fake.librariesLoaded);
  }
};

TEST_F(KeyWaitTest, WaitsInItsOwnVisibleWindowForOneKeyPress) {
  WaitAfterRun(kKeyWaitAfterFailure, kNoTool);
  ExpectWait(true);
  EXPECT_EQ(Fake().inputRead, 1u);
  EXPECT_EQ(Fake().libraryAsked, u"user32.dll");
  EXPECT_EQ(Fake().librariesLoaded, 1);
}

struct ConditionCase {
  const char* name;
  std::function<void(FakeKernel&)> breakIt;
  bool loadsUser32;  // a run whose own handles rule the wait out loads nothing
};

void PrintTo(const ConditionCase& value, std::ostream* stream) { *stream << value.name; }

class KeyWaitConditionTest : public KeyWaitTest,
                             public ::testing::WithParamInterface<ConditionCase> {};

// Each condition false alone: the run ends at once, as it always has.
TEST_P(KeyWaitConditionTest, EndsAtOnce) {
  GetParam().breakIt(Fake());
  WaitAfterRun(kKeyWaitAlways, kNoTool);
  ExpectWait(false);
  EXPECT_EQ(Called("LoadLibraryW"), GetParam().loadsUser32);
}

const ConditionCase kConditionCases[] = {
    {"OutputToAPipe",
     [](FakeKernel& fake) {
       fake.stdoutType = FILE_TYPE_PIPE;
       fake.stdoutConsole = false;
     },
     false},
    {"OutputToADevice", [](FakeKernel& fake) { fake.stdoutConsole = false; }, false},
    {"InputRedirected", [](FakeKernel& fake) { fake.stdinConsole = false; }, false},
    {"NoInput", [](FakeKernel& fake) { fake.stdinHandle = nullptr; }, false},
    {"InputInvalid", [](FakeKernel& fake) { fake.stdinHandle = INVALID_HANDLE_VALUE; }, false},
    {"NoKernel32Handle", [](FakeKernel& fake) { fake.kernel32Present = false; }, false},
    {"NoUser32", [](FakeKernel& fake) { fake.user32Present = false; }, true},
    {"NoConsoleWindow", [](FakeKernel& fake) { fake.consoleWindow = nullptr; }, true},
    {"HiddenWindow", [](FakeKernel& fake) { fake.consoleWindowVisible = false; }, true},
    {"SharedConsole", [](FakeKernel& fake) { fake.consoleProcesses = 2; }, true},
    {"ProcessListFails", [](FakeKernel& fake) { fake.consoleProcesses = 0; }, true},
    {"ServiceWindowStation", [](FakeKernel& fake) { fake.windowStationFlags = 0; }, true},
    {"NoWindowStation", [](FakeKernel& fake) { fake.windowStationPresent = false; }, true},
    {"WindowStationQueryFails", [](FakeKernel& fake) { fake.windowStationQuerySucceeds = false; },
     true},
    {"FlushFails", [](FakeKernel& fake) { fake.flushSucceeds = false; }, true},
    {"NoGetConsoleWindow", [](FakeKernel& fake) { fake.missingExports = {"GetConsoleWindow"}; },
     true},
    {"NoGetConsoleProcessList",
     [](FakeKernel& fake) { fake.missingExports = {"GetConsoleProcessList"}; }, true},
    {"NoIsWindowVisible", [](FakeKernel& fake) { fake.missingExports = {"IsWindowVisible"}; },
     true},
    {"NoGetProcessWindowStation",
     [](FakeKernel& fake) { fake.missingExports = {"GetProcessWindowStation"}; }, true},
    {"NoGetUserObjectInformationW",
     [](FakeKernel& fake) { fake.missingExports = {"GetUserObjectInformationW"}; }, true},
};

INSTANTIATE_TEST_SUITE_P(EachConditionFalse, KeyWaitConditionTest,
                         ::testing::ValuesIn(kConditionCases),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) {
                           return std::string(info.param.name);
                         });

struct RuleCase {
  const char* name;
  KeyWaitRule rule;
  LaunchOutcome outcome;
  bool waits;
};

void PrintTo(const RuleCase& value, std::ostream* stream) { *stream << value.name; }

class KeyWaitRuleTest : public KeyWaitTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(KeyWaitRuleTest, WaitsAsTheRuleSays) {
  WaitAfterRun(GetParam().rule, GetParam().outcome);
  ExpectWait(GetParam().waits);
}

// A tool that ran to its end and failed is the tool's result, in its lines;
// the launcher itself failed only where it reported a call or started none.
const RuleCase kRuleCases[] = {
    {"NeverAfterFailure", kKeyWaitNever, kNoTool, false},
    {"NeverAfterSuccess", kKeyWaitNever, {kToolEnded, 0}, false},
    {"AfterFailureNoTool", kKeyWaitAfterFailure, kNoTool, true},
    {"AfterFailureOutOfMemory", kKeyWaitAfterFailure, {kLaunchFailed, 8}, true},
    {"AfterFailureWaitFailed", kKeyWaitAfterFailure, {kToolEndUnknown, 0}, true},
    {"AfterFailureExitCodeUnread", kKeyWaitAfterFailure, {kLaunchFailed, 6}, true},
    {"AfterFailureSuccess", kKeyWaitAfterFailure, {kToolEnded, 0}, false},
    {"AfterFailureToolsOwnFailure", kKeyWaitAfterFailure, kToolFailed, false},
    {"AlwaysSuccess", kKeyWaitAlways, {kToolEnded, 0}, true},
    {"AlwaysFailure", kKeyWaitAlways, kNoTool, true},
};

INSTANTIATE_TEST_SUITE_P(Rules, KeyWaitRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                           return std::string(info.param.name);
                         });

// Only a key going down ends the wait: a key pressed while the tool ran is
// flushed, and a release, a modifier or lock key alone, the mouse, focus,
// the menu and resizing are read past.
TEST_F(KeyWaitTest, EndsOnlyOnAFreshKeyPress) {
  FakeKernel& fake = Fake();
  fake.inputBeforeFlush = {KeyEvent(VK_RETURN, true)};
  fake.input = {KeyEvent(VK_RETURN, false),
                KeyEvent(VK_SHIFT, true),
                KeyEvent(VK_CONTROL, true),
                KeyEvent(VK_MENU, true),
                KeyEvent(VK_CAPITAL, true),
                KeyEvent(VK_LWIN, true),
                KeyEvent(VK_RWIN, true),
                KeyEvent(VK_NUMLOCK, true),
                KeyEvent(VK_SCROLL, true),
                KeyEvent(VK_LSHIFT, true),
                KeyEvent(VK_RSHIFT, true),
                KeyEvent(VK_LCONTROL, true),
                KeyEvent(VK_RCONTROL, true),
                KeyEvent(VK_LMENU, true),
                KeyEvent(VK_RMENU, true),
                OtherEvent(MOUSE_EVENT),
                OtherEvent(FOCUS_EVENT),
                OtherEvent(MENU_EVENT),
                OtherEvent(WINDOW_BUFFER_SIZE_EVENT),
                KeyEvent(' ', true),
                KeyEvent('B', true)};
  WaitAfterRun(kKeyWaitAfterFailure, kNoTool);
  ExpectWait(true);
  EXPECT_EQ(fake.staleInputRead, 0u);
  EXPECT_EQ(fake.inputRead, fake.input.size() - 1);
}

// Each key a person presses after "Press any key" ends the wait at once,
// Enter first among them.
TEST_F(KeyWaitTest, EndsOnEachKeyThatPressesSomething) {
  for (const WORD key : {WORD{VK_RETURN}, WORD{VK_ESCAPE}, WORD{VK_SPACE}, WORD{VK_BACK},
                         WORD{VK_TAB}, WORD{'A'}, WORD{'0'}, WORD{VK_F1}, WORD{VK_DELETE}}) {
    SCOPED_TRACE(key);
    ResetFake();
    MakeOwnConsoleWindow();
    FakeKernel& fake = Fake();
    fake.input = {KeyEvent(VK_RCONTROL, true), KeyEvent(key, true), KeyEvent('Z', true)};
    WaitAfterRun(kKeyWaitAfterFailure, kNoTool);
    ExpectWait(true);
    EXPECT_EQ(fake.inputRead, 2u);
  }
}

// A console that goes away while the launcher waits ends the wait.
TEST_F(KeyWaitTest, EndsWhenTheConsoleCannotBeRead) {
  Fake().input = {KeyEvent(VK_SHIFT, true)};
  WaitAfterRun(kKeyWaitAfterFailure, kNoTool);
  ExpectWait(true);
  EXPECT_EQ(Fake().inputRead, 1u);
}

// The newer calls are looked up, never imported: these are the ones asked.
TEST_F(KeyWaitTest, LooksUpEachNewerCall) {
  WaitAfterRun(kKeyWaitAfterFailure, kNoTool);
  std::vector<std::string> asked = Fake().exportsAsked;
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"GetConsoleProcessList", "GetConsoleWindow",
                                             "GetProcessWindowStation", "GetUserObjectInformationW",
                                             "IsWindowVisible"}));
}

}  // namespace

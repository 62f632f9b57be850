/*
 * Checks how the launcher's own name is cut from its command line, by giving FindLauncherArguments
 * a writable, terminated copy of each line and comparing the text at the pointer it returns.
 */
#include "launcher_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

struct ArgumentsCase {
  const char* name;
  std::u16string commandLine;
  std::u16string arguments;
};

void PrintTo(const ArgumentsCase& value, std::ostream* stream) { *stream << value.name; }

class FindLauncherArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(FindLauncherArgumentsTest, TakesWhatFollowsTheProgramNameAsGiven) {
  const ArgumentsCase& given = GetParam();
  // Copied unit by unit into wchar_t, the type the function reads; the terminator added next is
  // what ends its scan.
  std::vector<wchar_t> commandLine(given.commandLine.begin(), given.commandLine.end());
  commandLine.push_back(L'\0');

  const wchar_t* arguments = FindLauncherArguments(commandLine.data());

  // A pointer into the command line itself, so nothing is copied or lost.
  ASSERT_GE(arguments, commandLine.data());
  // The terminator lies inside this range, so a line without arguments must give a pointer to it,
  // not null and not one past the end. For the empty line that is the first element.
  ASSERT_LT(arguments, commandLine.data() + commandLine.size());
  EXPECT_EQ(ToU16(arguments), given.arguments);
}

// A closing quote ends a quoted name at once, even with no blank after it, while a quote inside an
// unquoted name changes nothing and the next blank still ends it.
const ArgumentsCase kArgumentsCases[] = {
    {"UnquotedName", u"dplaunch.exe /S /SA", u"/S /SA"},
    {"QuotedName", u"\"dplaunch.exe\" /S", u"/S"},
    {"QuotedNameWithBlanks", u"\"C:\\My Drivers\\dplaunch.exe\" /S /SA", u"/S /SA"},
    {"UnquotedNameEndsAtATab", u"C:\\pkg\\dplaunch.exe\t/S", u"/S"},
    {"BlanksAndTabsAfterTheNameAreSkipped", u"dplaunch.exe \t  \t/S", u"/S"},
    {"ArgumentsKeptCharacterForCharacter",
     u"dplaunch.exe /PATH \"C:\\My Drivers\"  /q\t\u0436 d\u00e9j\u00e0  ",
     u"/PATH \"C:\\My Drivers\"  /q\t\u0436 d\u00e9j\u00e0  "},
    {"NothingAfterTheName", u"dplaunch.exe", u""},
    {"BlanksAloneAfterTheName", u"dplaunch.exe   ", u""},
    {"TabAloneAfterTheQuotedName", u"\"dplaunch.exe\"\t", u""},
    {"QuoteRightAfterTheClosingQuote", u"\"dplaunch.exe\"\"/S\" x", u"\"/S\" x"},
    {"UnclosedQuoteTakesTheWholeLine", u"\"C:\\pkg\\dplaunch.exe /S", u""},
    {"QuoteInsideAnUnquotedName", u"C:\\p\"k g\\dplaunch.exe /S", u"g\\dplaunch.exe /S"},
    {"EmptyCommandLine", u"", u""},
    {"EmptyQuotedName", u"\"\" /S", u"/S"},
    // Only a blank or a tab ends an unquoted name; other control units are
    // the name's own.
    {"ControlCharacterInsideAnUnquotedName", u"dplaunch.exe\x01x\x1f /S", u"/S"},
    {"ControlCharacterAfterTheBlanks", u"dplaunch.exe \x01/S", u"\x01/S"},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, FindLauncherArgumentsTest,
                         ::testing::ValuesIn(kArgumentsCases),
                         [](const ::testing::TestParamInfo<ArgumentsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

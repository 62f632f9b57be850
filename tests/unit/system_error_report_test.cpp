#include "system_error_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

class SystemErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    OpenConsoleOutput(&output, kFileTextLatin1);
  }
  void TearDown() override { ResetFake(); }

  std::string Report(DWORD code, const wchar_t* label) {
    Fake().lastError = code;
    Fake().calls.clear();
    ReportSystemError(&output, label);
    FlushConsoleOutput(&output);
    return Fake().written;
  }

  ConsoleOutput output;
};

TEST_F(SystemErrorReportTest, WritesLabelCodeAndSystemTextAsReturned) {
  EXPECT_EQ(Report(2, L"CreateProcess()"),
            "ERROR: CreateProcess(): 0x2: The system cannot find the file specified.\r\r\n\r\n");
}

TEST_F(SystemErrorReportTest, CodeInUpperCaseHex) {
  Fake().messageText = u"The directory name is invalid.";
  EXPECT_EQ(Report(267, L"CreateProcess()"),
            "ERROR: CreateProcess(): 0x10B: The directory name is invalid.\r\n");
}

TEST_F(SystemErrorReportTest, TextWithInsertSequenceIsWrittenAsItStands) {
  Fake().messageText = u"%1 is not a valid Win32 application.\r\n";
  EXPECT_EQ(Report(193, L"CreateProcess()"),
            "ERROR: CreateProcess(): 0xC1: %1 is not a valid Win32 application.\r\r\n\r\n");
}

TEST_F(SystemErrorReportTest, AsksTheSystemTableOnceAndReleasesTheText) {
  Report(0xC0000005u, L"WaitForSingleObject");
  EXPECT_EQ(Fake().calls,
            (std::vector<std::string>{"GetLastError", "FormatMessageW", "LocalFree", "WriteFile"}));
  const FakeFormatMessage& asked = Fake().formatMessage;
  EXPECT_EQ(asked.flags, 0x1300u);  // from system, allocate, ignore inserts
  EXPECT_TRUE(asked.sourceNull);
  EXPECT_EQ(asked.messageId, 0xC0000005u);
  EXPECT_EQ(asked.languageId, 0x400u);
  EXPECT_EQ(asked.size, 0u);
  EXPECT_TRUE(asked.argumentsNull);
  ASSERT_EQ(Fake().messagesHandedOut.size(), 1u);
  EXPECT_EQ(Fake().localFreed, (std::vector<HLOCAL>{Fake().messagesHandedOut[0]}));
}

TEST_F(SystemErrorReportTest, ReturnsTheCodeItReadWithOrWithoutAText) {
  for (bool available : {true, false}) {
    ResetFake();
    OpenConsoleOutput(&output, kFileTextLatin1);
    Fake().messageAvailable = available;
    Fake().lastError = 0xC1;
    EXPECT_EQ(ReportSystemError(&output, L"CreateProcess()"), 0xC1u) << available;
  }
}

TEST_F(SystemErrorReportTest, NoSystemTextNoLineNothingReleased) {
  Fake().messageAvailable = false;
  EXPECT_EQ(Report(0x20001234u, L"GetExitCodeProcess()"), "");
  EXPECT_TRUE(Fake().localFreed.empty());
}

TEST_F(SystemErrorReportTest, OnAConsoleWritesTheTextBeforeReleasingIt) {
  MakeStdoutAConsole();
  OpenConsoleOutput(&output, kFileTextLatin1);
  Report(2, L"CreateProcess()");
  EXPECT_EQ(Fake().consoleWritten,
            u"ERROR: CreateProcess(): 0x2: The system cannot find the file specified.\r\r\n\r\n");
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"GetLastError", "FormatMessageW",
                                                    "WriteConsoleW", "LocalFree"}));
}

TEST_F(SystemErrorReportTest, ReadsTheCodeBeforeAnyOutputOnAConsole) {
  MakeStdoutAConsole();
  OpenConsoleOutput(&output, kFileTextLatin1);
  Report(5, L"GetCurrentDirectory()");
  ASSERT_FALSE(Fake().calls.empty());
  EXPECT_EQ(Fake().calls[0], "GetLastError");
  EXPECT_EQ(Fake().formatMessage.messageId, 5u);
}

}  // namespace

/*
 * Drives the console output code against a fake kernel and compares what the fake recorded: bytes
 * for files, pipes and devices, UTF-16 units for a console, and the size of each write. A test
 * first scripts standard output in the fake, then opens the output, since opening is when the
 * handle and its type are asked for. Formatted text then goes out at once or waits in a 512-byte
 * buffer for a flush. The fake is one shared state, so it is reset around each test and between
 * the cases of a loop.
 */
#include "platform/console_output.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

// A terminated wide string of count letters, for filling the buffer.
std::vector<wchar_t> Letters(std::size_t count) {
  // The vector holds count + 1 elements, the last being the terminator %s stops at: Letters(512)
  // has 513 elements and yields 512 bytes.
  std::vector<wchar_t> text(count, L'a');
  text.push_back(L'\0');
  return text;
}

class ConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
  void TearDown() override { ResetFake(); }

  // The type has to be in the fake before the open, which picks between writing at once and
  // buffering by it.
  void Open(DWORD type, FileText fileText = kFileTextLatin1) {
    Fake().stdoutType = type;
    OpenConsoleOutput(&output, fileText);
  }

  void OpenConsole() {
    MakeStdoutAConsole();
    OpenConsoleOutput(&output, kFileTextLatin1);
  }

  // Returns everything written since the last reset, not just what this flush adds, so text that
  // already went out is in the result too.
  std::string Flushed() {
    FlushConsoleOutput(&output);
    return Fake().written;
  }

  ConsoleOutput output;
};

// The six units up to 0xFF pass as single bytes, control characters included. The other five give
// one question mark each, so the surrogate pair 0xD83D 0xDE00 gives two: units are judged one by
// one here.
TEST_F(ConsoleOutputTest, WideTextIsLatin1WithQuestionMarksBeyond) {
  Open(FILE_TYPE_DISK);
  const wchar_t text[] = {0x41,  0x01,   0x7F,   0xA0,   0xE9,   0xFF,
                          0x100, 0x20AC, 0xD83D, 0xDE00, 0xFFFF, 0};
  WriteFormatted(&output, "[%s]", text);
  EXPECT_EQ(Flushed(), std::string("[A\x01\x7F\xA0\xE9\xFF?????]"));
}

// Files and pipes in UTF-8: every letter whole, a surrogate pair as the one
// letter it stands for, a lone half as U+FFFD.
TEST_F(ConsoleOutputTest, WideTextIsUtf8WhereTheBuildSaysSo) {
  struct Utf8Case {
    const char* name;
    std::vector<wchar_t> text;  // a call's %s argument, terminated here
    // Literals are split before a following "a" or "b", which are hexadecimal digits and would
    // otherwise be read as part of the \xBD escape.
    std::string expected;       // the bytes between "[" and "]"
  };
  // For the pair 0xD83D 0xDE00 the letter is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes
  // the four bytes F0 9F 98 80.
  const Utf8Case cases[] = {
      {"ASCII", {0x41, 0x01, 0x7F}, "A\x01\x7F"},
      {"Latin-1", {0x80, 0xE9, 0xFF}, "\xC2\x80\xC3\xA9\xC3\xBF"},
      {"TwoBytesAtMost", {0x436, 0x7FF}, "\xD0\xB6\xDF\xBF"},
      {"ThreeBytes",
       {0x800, 0x9A71, 0x20AC, 0xFFFF},
       "\xE0\xA0\x80\xE9\xA9\xB1\xE2\x82\xAC\xEF\xBF\xBF"},
      {"SurrogatePair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"HighestPair", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
      {"LoneLowHalf",
       {0x61, 0xDE00, 0x62},
       "a\xEF\xBF\xBD"
       "b"},
      {"HighHalfBeforeALetter",
       {0xD83D, 0x62},
       "\xEF\xBF\xBD"
       "b"},
      {"TwoHighHalves", {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"SwappedHalves", {0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Each bound of the encoding, on both of its sides.
      {"U+007F", {0x7F}, "\x7F"},
      {"U+0080", {0x80}, "\xC2\x80"},
      {"U+07FF", {0x7FF}, "\xDF\xBF"},
      {"U+0800", {0x800}, "\xE0\xA0\x80"},
      {"U+D7FF", {0xD7FF}, "\xED\x9F\xBF"},
      {"U+E000", {0xE000}, "\xEE\x80\x80"},
      {"U+FFFF", {0xFFFF}, "\xEF\xBF\xBF"},
      {"U+10000", {0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
      {"U+10FFFF", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
      {"LoneHighAtTheStart",
       {0xD800, 0x61},
       "\xEF\xBF\xBD"
       "a"},
      {"LoneHighInTheMiddle",
       {0x61, 0xDBFF, 0x62},
       "a\xEF\xBF\xBD"
       "b"},
      {"LoneHighAtTheEnd", {0x61, 0xD800}, "a\xEF\xBF\xBD"},
      {"LoneLowAtTheStart",
       {0xDC00, 0x61},
       "\xEF\xBF\xBD"
       "a"},
      {"LoneLowInTheMiddle",
       {0x61, 0xDFFF, 0x62},
       "a\xEF\xBF\xBD"
       "b"},
      {"LoneLowAtTheEnd", {0x61, 0xDC00}, "a\xEF\xBF\xBD"},
  };
  for (const Utf8Case& utf8 : cases) {
    ResetFake();
    Open(FILE_TYPE_DISK, kFileTextUtf8);
    std::vector<wchar_t> text = utf8.text;
    text.push_back(L'\0');
    // The closing bracket comes straight after the argument, so a high half at its end must
    // already have become U+FFFD before the format's own text goes on.
    WriteFormatted(&output, "[%s]", text.data());
    EXPECT_EQ(Flushed(), "[" + utf8.expected + "]") << utf8.name;
  }
}

TEST_F(ConsoleOutputTest, HighHalfAtTheEndOfACallIsLone) {
  // A call's text is whole: the next call's low half joins nothing.
  for (const DWORD type :
       {static_cast<DWORD>(FILE_TYPE_DISK), static_cast<DWORD>(FILE_TYPE_CHAR)}) {
    ResetFake();
    Open(type, kFileTextUtf8);
    const wchar_t high[] = {0xD83D, 0};
    const wchar_t low[] = {0xDE00, 0};
    // The disk case holds both calls in the buffer and the device case writes each at once, yet
    // the bytes are the same: two times U+FFFD, then the line end.
    WriteFormatted(&output, "%s", high);
    WriteFormatted(&output, "%s\n", low);
    EXPECT_EQ(Flushed(), "\xEF\xBF\xBD\xEF\xBF\xBD\r\n") << type;
  }
}

TEST_F(ConsoleOutputTest, Utf8LettersAcrossTheBufferEdgeStayWhole) {
  // A four-byte letter from byte 510 on: two bytes fill the buffer, two go
  // after it; a lone half at the very end still stands as U+FFFD.
  Open(FILE_TYPE_PIPE, kFileTextUtf8);
  // In all 510 + 4 + 2 + 3 = 519 bytes: 512 go out during the call, and the flush writes the other
  // 7, starting with the last two bytes of the split letter.
  std::vector<wchar_t> text(510, L'a');
  text.insert(text.end(), {0xD83D, 0xDE00, 0x436, 0xD83D, 0});
  WriteFormatted(&output, "%s", text.data());
  EXPECT_EQ(Fake().writeSizes, std::vector<DWORD>{512});
  EXPECT_EQ(Flushed(), std::string(510, 'a') + "\xF0\x9F\x98\x80\xD0\xB6\xEF\xBF\xBD");
  EXPECT_EQ(Fake().writeSizes, (std::vector<DWORD>{512, 7}));
}

TEST_F(ConsoleOutputTest, ConsoleGetsUtf16WhateverTheFileText) {
  MakeStdoutAConsole();
  OpenConsoleOutput(&output, kFileTextUtf8);
  const wchar_t text[] = {0xE9, 0xD83D, 0xDE00, 0xDE00, 0};
  WriteFormatted(&output, "%s\n", text);
  EXPECT_EQ(Fake().consoleWritten, u"\u00e9\U0001F600\xDE00\r\n");
  EXPECT_TRUE(Fake().written.empty());
}

TEST_F(ConsoleOutputTest, EveryLineFeedBecomesCarriageReturnLineFeed) {
  Open(FILE_TYPE_DISK);
  // A carriage return already there is not taken into account: "\r\n" becomes "\r\r\n", in the
  // format and in the argument alike.
  WriteFormatted(&output, "a\nb\r\n%s\n", L"text\r\n");
  EXPECT_EQ(Flushed(), "a\r\nb\r\r\ntext\r\r\n\r\n");
}

TEST_F(ConsoleOutputTest, Numbers) {
  struct NumberCase {
    const char* format;
    DWORD unsignedValue;
    int signedValue;
    std::string expected;
  };
  // INT_MIN has no positive counterpart in int, so digits made by plainly negating the value would
  // overflow on it.
  const NumberCase cases[] = {
      {"0x%X", 0, 0, "0x0"},
      {"0x%X", 0xFF, 0, "0xFF"},
      {"0x%X", 267, 0, "0x10B"},
      {"0x%X", 0xC0000005u, 0, "0xC0000005"},
      {"0x%X", 0xFFFFFFFFu, 0, "0xFFFFFFFF"},
      {"%d", 0, 0, "0"},
      {"%d", 0, 301, "301"},
      {"%d", 0, -1, "-1"},
      {"%d", 0, INT_MAX, "2147483647"},
      {"%d", 0, INT_MIN, "-2147483648"},
  };
  for (const NumberCase& number : cases) {
    ResetFake();
    Open(FILE_TYPE_DISK);
    // Only "%d" has 'd' at index 1; "0x%X" has 'x' there. Each row thus passes the one argument
    // its conversion reads, and the other column stays 0.
    if (number.format[1] == 'd') {
      WriteFormatted(&output, number.format, number.signedValue);
    } else {
      WriteFormatted(&output, number.format, number.unsignedValue);
    }
    EXPECT_EQ(Flushed(), number.expected);
  }
}

TEST_F(ConsoleOutputTest, PerCentSignsThatAreNoConversion) {
  Open(FILE_TYPE_DISK);
  // No argument is passed, so neither "%q" nor the last sign may fetch one. The last sign is
  // followed by the terminator, which must not be stepped over.
  WriteFormatted(&output, "100%% %q %");
  EXPECT_EQ(Flushed(), "100% %q %");
}

TEST_F(ConsoleOutputTest, DevicesGetEachCallAtOnceFilesAndPipesWait) {
  struct DeviceCase {
    DWORD type;
    bool unbuffered;
  };
  // A character device without a console mode is NUL or a serial port.
  const DeviceCase devices[] = {{FILE_TYPE_CHAR, true},
                                {FILE_TYPE_DISK, false},
                                {FILE_TYPE_PIPE, false},
                                {FILE_TYPE_UNKNOWN, false}};
  for (const DeviceCase& device : devices) {
    ResetFake();
    Open(device.type);
    WriteFormatted(&output, "one \xE9%s\n", L"\u0436");
    WriteFormatted(&output, "two %s\n", L"x");
    EXPECT_EQ(Fake().written, device.unbuffered ? "one \xE9?\r\ntwo x\r\n" : "") << device.type;
    EXPECT_EQ(Fake().writeSizes.size(), device.unbuffered ? 2u : 0u) << device.type;
    // For the device this flush finds an empty buffer and adds nothing; for the others it is what
    // writes both lines.
    EXPECT_EQ(Flushed(), "one \xE9?\r\ntwo x\r\n") << device.type;
    EXPECT_TRUE(Fake().consoleWritten.empty()) << device.type;
  }
}

TEST_F(ConsoleOutputTest, ConsoleGetsEachCallAtOnceInUtf16) {
  OpenConsole();
  const wchar_t text[] = {0xE9, 0x436, 0xD83D, 0xDE00, 0xFFFF, 0};
  // The first call makes 9 units up to the space after the colon, 5 from the argument and 2 for
  // the line end, 16 together; the second makes 4, as its "\r\n" grows to three.
  WriteFormatted(&output, "0x%X %d: %s\n", 0xC1u, -3, text);
  EXPECT_EQ(Fake().consoleWritten, u"0xC1 -3: \u00e9\u0436\U0001F600\uFFFF\r\n");
  WriteFormatted(&output, "a\r\n");
  EXPECT_EQ(Fake().consoleWritten, u"0xC1 -3: \u00e9\u0436\U0001F600\uFFFF\r\na\r\r\n");
  // One write for each call, and never bytes.
  EXPECT_EQ(Fake().writeSizes, (std::vector<DWORD>{16, 4}));
  EXPECT_TRUE(Fake().written.empty());
  FlushConsoleOutput(&output);
  EXPECT_EQ(Fake().writeSizes.size(), 2u);
}

TEST_F(ConsoleOutputTest, PartialConsoleWritesAreCompleted) {
  OpenConsole();
  Fake().writeLimit = 5;
  // Twelve units with at most 5 taken per write need three writes, each going on where the last
  // one stopped; the sizes recorded are those taken.
  WriteFormatted(&output, "%swelve units", L"\u0436");
  EXPECT_EQ(Fake().consoleWritten, u"\u0436welve units");
  EXPECT_EQ(Fake().writeSizes, (std::vector<DWORD>{5, 5, 2}));
}

TEST_F(ConsoleOutputTest, FailedConsoleWriteDropsTheTextQuietly) {
  OpenConsole();
  Fake().writeFails = true;
  WriteFormatted(&output, "lost\n");
  Fake().writeFails = false;
  WriteFormatted(&output, "kept\n");
  EXPECT_EQ(Fake().consoleWritten, u"kept\r\n");
  // The three opening calls come once, then one write per call: the failed one is neither retried
  // nor put before the next text.
  EXPECT_EQ(Fake().calls, (std::vector<std::string>{"GetStdHandle", "GetFileType", "GetConsoleMode",
                                                    "WriteConsoleW", "WriteConsoleW"}));
}

TEST_F(ConsoleOutputTest, BufferIsWrittenOnlyWhenItWouldOverflow) {
  Open(FILE_TYPE_PIPE);
  const std::vector<wchar_t> text = Letters(512);
  WriteFormatted(&output, "%s", text.data());
  EXPECT_TRUE(Fake().writeSizes.empty());
  // The first 512 bytes just fill the buffer. The 513th has no room, so the full buffer goes out
  // and "b" stays for the flush.
  WriteFormatted(&output, "b");
  EXPECT_EQ(Fake().writeSizes, std::vector<DWORD>{512});
  EXPECT_EQ(Flushed(), std::string(512, 'a') + "b");
}

TEST_F(ConsoleOutputTest, LineEndSplitAcrossTheBufferEdgeStaysWhole) {
  Open(FILE_TYPE_PIPE);
  const std::vector<wchar_t> text = Letters(511);
  // The carriage return is byte 512 and fills the buffer; the line feed goes into a second write
  // of one byte.
  WriteFormatted(&output, "%s\n", text.data());
  EXPECT_EQ(Flushed(), std::string(511, 'a') + "\r\n");
  EXPECT_EQ(Fake().writeSizes, (std::vector<DWORD>{512, 1}));
}

TEST_F(ConsoleOutputTest, PartialWritesAreCompleted) {
  Open(FILE_TYPE_PIPE);
  Fake().writeLimit = 5;
  WriteFormatted(&output, "twelve bytes");
  EXPECT_EQ(Flushed(), "twelve bytes");
  EXPECT_EQ(Fake().writeSizes, (std::vector<DWORD>{5, 5, 2}));
}

TEST_F(ConsoleOutputTest, FailedWriteDropsTheBytesQuietly) {
  // A character device writes within the call, so the failure hits the first text alone. In a
  // file's buffer both texts would wait until after writeFails is cleared.
  Open(FILE_TYPE_CHAR);
  Fake().writeFails = true;
  WriteFormatted(&output, "lost\n");
  Fake().writeFails = false;
  WriteFormatted(&output, "kept\n");
  EXPECT_EQ(Fake().written, "kept\r\n");
}

TEST_F(ConsoleOutputTest, WriteThatTakesNothingEndsTheFlush) {
  // Success with nothing written would otherwise be retried for ever.
  for (const bool console : {true, false}) {
    ResetFake();
    if (console) {
      OpenConsole();
    } else {
      Open(FILE_TYPE_PIPE);
    }
    Fake().writeTakesNothing = true;
    WriteFormatted(&output, "lost\n");
    FlushConsoleOutput(&output);
    // The single try happens inside WriteFormatted for the console and in the flush for the pipe;
    // either way the text is then dropped, so only "kept" shows up later.
    EXPECT_EQ(Fake().writesTakingNothing, 1) << console;
    Fake().writeTakesNothing = false;
    WriteFormatted(&output, "kept\n");
    FlushConsoleOutput(&output);
    EXPECT_EQ(console ? ToBytes(Fake().consoleWritten) : Fake().written, "kept\r\n") << console;
  }
}

TEST_F(ConsoleOutputTest, NoStandardOutputWritesNothing) {
  // GetStdHandle gives INVALID_HANDLE_VALUE when it fails and null when the process has no such
  // handle; both must count as no output. The cast gives the braced list one element type.
  for (HANDLE handle : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    ResetFake();
    Fake().stdoutHandle = handle;
    Open(FILE_TYPE_CHAR);
    WriteFormatted(&output, "nowhere\n");
    FlushConsoleOutput(&output);
    for (const std::string& call : Fake().calls) {
      EXPECT_NE(call, "WriteFile");
      EXPECT_NE(call, "WriteConsoleW");
      EXPECT_NE(call, "GetFileType");
    }
  }
}

}  // namespace

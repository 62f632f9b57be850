#include "console_count_trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wine's trace lines, as +pid writes them, of process 0x124.
const std::string kCount = "0124:0128:trace:console:GetConsoleProcessList (0x1,1)\n";
const std::string kWrite = "0124:0128:trace:console:WriteConsoleW (0x2,L\"a\",1)\n";
const std::string kOtherThreadWrite = "0124:0130:trace:console:WriteConsoleW (0x2,L\"a\",1)\n";
const std::string kOtherProcessWrite = "0200:0204:trace:console:WriteConsoleW (0x2,L\"a\",1)\n";
const std::string kOther = "0124:0128:trace:process:CreateProcessInternalW app L\"x\"\n";

TEST(ConsoleCountTrace, CountedOnceTheCountingThreadWritesAfterTheCount) {
  struct Trace {
    const char* name;
    std::string text;
    bool counted;
  };
  const Trace traces[] = {
      {"count, then a write of the same thread", kCount + kOther + kWrite, true},
      {"as the first line of the file", kCount + kWrite, true},
      // The call is traced as it begins: the count may not be taken yet.
      {"the count's line alone", kOther + kCount, false},
      {"a write of another thread after the count", kCount + kOtherThreadWrite, false},
      {"a write before the count", kWrite + kCount, false},
      {"another process's write", kCount + kOtherProcessWrite, false},
      {"nothing traced", "", false},
  };
  for (const Trace& trace : traces) {
    EXPECT_EQ(ShowsConsoleCounted(trace.text, 0x124), trace.counted) << trace.name;
  }
}

}  // namespace

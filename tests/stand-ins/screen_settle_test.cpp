#include "screen_settle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The screen the windowed parent goes by after each read in turn.
std::u16string SettleReads(const std::vector<std::u16string>& reads) {
  std::u16string previous;
  std::u16string screen;
  for (const std::u16string& seen : reads) {
    TakeSettledScreen(seen, &previous, &screen);
  }
  return screen;
}

TEST(ScreenSettle, ReadCountsWhenItAgreesWithTheOneBefore) {
  const std::u16string a = u"No process created\n";
  const std::u16string b = a + u"Press any key to close this window.\n";
  // A screen half drawn: a wrapped path's first row still blank.
  const std::u16string torn = u"\n\n\ne\n";
  struct Case {
    const char* name;
    std::vector<std::u16string> reads;
    std::u16string screen;
  };
  const Case cases[] = {
      {"one read", {a}, u""},
      {"two that agree", {a, a}, a},
      {"two that differ", {torn, a}, u""},
      {"a torn read between", {a, torn, a}, u""},
      {"the next screen once it agrees", {a, a, b, b}, b},
      {"empty reads never count", {u"", u""}, u""},
      {"empty reads keep the last screen", {a, a, u"", u""}, a},
  };
  for (const Case& run : cases) {
    EXPECT_EQ(SettleReads(run.reads), run.screen) << run.name;
  }
}

}  // namespace

#include "text/one_slip.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(OneSlip, ASlipIsOneCharacterOrTheCaseAlone) {
  struct Case {
    const char* name;
    const char* other;
    bool is_slip;
  };
  const Case kCases[] = {
      {"CALLERS.LOG", "CALLERS.LOG", false},  // the same file
      {"CALLERS.LOG", "callers.log", true},   // the case alone
      {"CALERS.LOG", "CALLERS.LOG", true},    // one left out
      {"CALLERS.LOG", "CALERS.LOG", true},
      {"CALLERS.LOG", "CALLERS.LOGX", true},  // one more at the end
      {"XCALLERS.LOG", "CALLERS.LOG", true},  // and at the start
      {"CALLERZ.LOG", "callers.log", true},   // one other, case aside
      {"CALLRES.LOG", "CALLERS.LOG", false},  // two swapped are two
      {"CALERS.LOG", "CALLERS.LOGS", false},  // two more
      {"CALLERS.LOG", "CALLERS.BAK", false},
      {"A", "", true},
      {"", "", false},
      {"\xEF\xBB\xBF"
       "CALLERS.LOG",
       "CALLERS.LOG", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.is_slip, DiffersByOneSlip(c.name, c.other))
        << c.name << " and " << c.other;
  }
}

}  // namespace
}  // namespace text

#include "run/speed_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace run {
namespace {

TEST(SpeedNames, ReadsThePairsSeparatedByCommas) {
  callerlog::SpeedNames names;
  EXPECT_EQ(
      std::nullopt,
      ParseSpeedNames(" 38400 = Telnet , ,115200=Telnet 115k,300=", &names));
  ASSERT_EQ(3u, names.size());
  EXPECT_EQ(38400, names[0].bps);
  EXPECT_EQ("Telnet", names[0].text);
  EXPECT_EQ(115200, names[1].bps);
  EXPECT_EQ("Telnet 115k", names[1].text);
  EXPECT_EQ(300, names[2].bps);
  EXPECT_EQ("", names[2].text);
  EXPECT_EQ(std::nullopt, ParseSpeedNames("", &names));
  EXPECT_TRUE(names.empty());
}

TEST(SpeedNames, RefusesAPairThatDoesNotReadByItself) {
  struct Case {
    const char* setting;
    const char* refusal;
  };
  const Case kCases[] = {
      {"38400=Telnet, 2400:Modem",
       "tolv: TOLV_SPEED_NAMES: \"2400:Modem\" has no \"=\": a pair is "
       "BPS=TEXT, such as 38400=Telnet"},
      {"Telnet=38400",
       "tolv: TOLV_SPEED_NAMES: \"Telnet=38400\" has no bps before \"=\": a "
       "pair is BPS=TEXT, such as 38400=Telnet"},
      {"=Telnet",
       "tolv: TOLV_SPEED_NAMES: \"=Telnet\" has no bps before \"=\": a pair "
       "is BPS=TEXT, such as 38400=Telnet"},
      {"1234567=x",
       "tolv: TOLV_SPEED_NAMES: \"1234567=x\" has no bps before \"=\": a "
       "pair is BPS=TEXT, such as 38400=Telnet"},
      {"38400=Telnet via port 23",
       "tolv: TOLV_SPEED_NAMES: \"38400=Telnet via port 23\" names a speed "
       "18 characters long; the speed's column takes 14 at most"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.setting);
    callerlog::SpeedNames names;
    EXPECT_EQ(c.refusal, ParseSpeedNames(c.setting, &names));
  }
  callerlog::SpeedNames names;
  EXPECT_EQ(std::nullopt,
            ParseSpeedNames("38400=" + std::string(14, 'x'), &names));
}

}  // namespace
}  // namespace run

/*
 * Checks the three name rules on tables of strings, with no file system behind them. IsBadFileName
 * and IsDeviceFileName take a name already normalized, so their tables hold capitals, and the last
 * test chains the calls to cover small letters.
 */
#include "text/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

TEST(NormalizedFileName, UpperCasesPlainLettersOnlyAndCutsAt255) {
  struct Case {
    std::string in;
    std::string want;
  };
  // The characters next to the letters, such as { after z and @ before A, catch a range that is
  // off by one. In the last case b is byte 255 and stays, while c is cut.
  const Case kCases[] = {
      {"", ""},
      {"callers.log", "CALLERS.LOG"},
      {"..\\Data\\x_y-1.bbs", "..\\DATA\\X_Y-1.BBS"},
      // PC letters such as a-umlaut (84h) are not plain letters.
      {"\x84\x94z{`@[", "\x84\x94Z{`@["},
      {std::string(255, 'a'), std::string(255, 'A')},
      {std::string(254, 'a') + "bc", std::string(254, 'A') + "B"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, NormalizedFileName(c.in)) << "in: \"" << c.in << "\"";
  }
}

TEST(IsBadFileName, EmptyOrWildcardsOrAZeroByte) {
  struct Case {
    std::string name;
    bool is_bad;
  };
  // The length 9 is given because a string made from the literal alone would stop at the zero byte
  // and be NEW.LOG, which is a good name.
  const Case kCases[] = {
      {"", true},
      {"*", true},
      {"?", true},
      {"A*.BBS", true},
      {"DISPLAY.BB?", true},
      {" ", false},
      {"A.BBS", false},
      {"[A].BBS", false},
      {std::string("NEW.LOG\0X", 9), true},
      {std::string(1, '\0'), true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.is_bad, IsBadFileName(c.name)) << "name: \"" << c.name << "\"";
  }
}

TEST(IsDeviceFileName, TheElevenNamesWithTheirColonAtTheStart) {
  struct Case {
    std::string name;
    bool is_device;
  };
  // Text after the colon doesn't matter, but anything before the name does: a leading space or
  // directory makes it an ordinary file name.
  const Case kCases[] = {
      {"NULL:", true},   {"KYBD:", true},
      {"SCRN:", true},   {"CONS:", true},
      {"LPT1:", true},   {"LPT2:", true},
      {"LPT3:", true},   {"COM1:", true},
      {"COM2:", true},   {"COM3:", true},
      {"COM4:", true},   {"LPT1:REPORT", true},
      {"CONS", false},   {"CONSOLE.TXT", false},
      {"LPT4:", false},  {"COM5:", false},
      {"NUL:", false},   {"CON:", false},
      {"PRN:", false},   {"XCONS:", false},
      {" CONS:", false}, {"A\\CONS:", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.is_device, IsDeviceFileName(c.name))
        << "name: \"" << c.name << "\"";
  }
  // The comparison is made on the normalized name, so small letters count.
  EXPECT_TRUE(IsDeviceFileName(NormalizedFileName("cons:")));
  EXPECT_TRUE(IsDeviceFileName(NormalizedFileName("Lpt1:x")));
}

}  // namespace
}  // namespace text

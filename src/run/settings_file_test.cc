#include "run/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run {
namespace {

TEST(SettingsFile, ReadsEachLineAsSystemdDoes) {
  struct Case {
    std::string text;
    std::string name;
    std::string value;
  };
  const Case kCases[] = {
      {"A=x", "A", "x"},
      {"A=x\n", "A", "x"},
      {"A=x\r\n", "A", "x"},
      {"  A =  x  \t\n", "A", "x"},
      {"A=\n", "A", ""},
      {"A=   \n", "A", ""},
      {"A=\"\"\n", "A", ""},
      {"TOLV_HIDE=SYSOP, JOHN DOE\n", "TOLV_HIDE", "SYSOP, JOHN DOE"},
      {"A=x # no comment\n", "A", "x # no comment"},
      {"A=say \"hi\"\n", "A", "say \"hi\""},
      {"A=\"The \\\"Harbour\\\" \\$5 \\`x\\` \\\\\"\n", "A",
       "The \"Harbour\" $5 `x` \\"},
      {"A=\"a\\nb \\'c\\'\"\n", "A", "a\\nb \\'c\\'"},
      {"A='$HOME \\ \"q\"'\n", "A", "$HOME \\ \"q\""},
      {"A= \"  spaced  \"  \n", "A", "  spaced  "},
      {"A=a\\ \\\\b\\\n", "A", "a \\b"},
      {"A=one\\ \n", "A", "one "},
      {"A=one \\\ntwo\n", "A", "one two"},
      {"A=\"one \\\ntwo\"\n", "A", "one two"},
      {"A=\x1b[1mbold\x1b[0m\t tab\n", "A", "\x1b[1mbold\x1b[0m\t tab"},
      {"A=\xb0\xb1\xb2 \x8e\n", "A", "\xb0\xb1\xb2 \x8e"},
      {"_9=x", "_9", "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const SettingsParse parse = ParseSettingsFile(c.text);
    EXPECT_EQ(0, parse.refused_line) << parse.why;
    ASSERT_EQ(1u, parse.settings.size());
    EXPECT_EQ(c.name, parse.settings[0].name);
    EXPECT_EQ(c.value, parse.settings[0].value);
  }
}

TEST(SettingsFile, SkipsCommentsAndBlankLinesAndCountsLines) {
  const SettingsParse parse = ParseSettingsFile(
      "# the board's settings\r\n"
      "\r\n"
      "   ; also a comment \\\n"
      "A=1\n"
      "\t\n"
      "B=\"joined \\\n"
      "here\"\n"
      "A=2\n"
      "#C=3");
  EXPECT_EQ(0, parse.refused_line) << parse.why;
  struct Want {
    const char* name;
    const char* value;
    int line_number;
  };
  const Want kWanted[] = {
      {"A", "1", 4}, {"B", "joined here", 6}, {"A", "2", 8}};
  ASSERT_EQ(std::size(kWanted), parse.settings.size());
  for (std::size_t i = 0; i < parse.settings.size(); ++i) {
    EXPECT_EQ(kWanted[i].name, parse.settings[i].name);
    EXPECT_EQ(kWanted[i].value, parse.settings[i].value);
    EXPECT_EQ(kWanted[i].line_number, parse.settings[i].line_number);
  }
}

TEST(SettingsFile, RefusesALineItCannotReadByItsNumber) {
  struct Case {
    std::string text;
    int line;
    std::string why;
  };
  const Case kCases[] = {
      {"A=1\nTOLV_HIDE\n", 2,
       "no \"=\" after the name: a setting is NAME=VALUE"},
      {"A=1\n=x\n", 2,
       "\"\" is no name: a name is letters, digits and _, not beginning with "
       "a digit"},
      {"export A=1\n", 1,
       "\"export A\" is no name: a name is letters, digits and _, not "
       "beginning with a digit (and takes no export)"},
      {"9A=1\n", 1,
       "\"9A\" is no name: a name is letters, digits and _, not beginning "
       "with a digit"},
      {"TOLV-HIDE=x\n", 1,
       "\"TOLV-HIDE\" is no name: a name is letters, digits and _, not "
       "beginning with a digit"},
      {"A=\"open\nB=2\n", 1, "the double quote is not closed on its line"},
      {"A=\"open\\\"\r\n", 1, "the double quote is not closed on its line"},
      {"A='open", 1, "the single quote is not closed on its line"},
      {"A=\"x\" y\n", 1,
       "text follows the closing quote: a quoted value ends its line"},
      {"A='x'\"y\"\n", 1,
       "text follows the closing quote: a quoted value ends its line"},
      {"A=1\n\nB=two\rlines\n", 3,
       "holds a control byte (hex 0D), which no setting may hold"},
      {"A=x\\\r\n", 1,
       "holds a control byte (hex 0D), which no setting may hold"},
      {std::string("A=\"nul\0\"\n", 9), 1,
       "holds a control byte (hex 00), which no setting may hold"},
      {"A='\x7f'\n", 1,
       "holds a control byte (hex 7F), which no setting may hold"},
      {"A=1\nB=\"x\\\ny\nC=\n", 3,
       "the double quote is not closed on its line"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const SettingsParse parse = ParseSettingsFile(c.text);
    EXPECT_EQ(c.line, parse.refused_line);
    EXPECT_EQ(c.why, parse.why);
  }
}

}  // namespace
}  // namespace run

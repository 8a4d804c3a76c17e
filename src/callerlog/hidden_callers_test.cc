#include "callerlog/hidden_callers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callerlog {
namespace {

std::string Record(std::string text) {
  text.resize(64, ' ');
  return text;
}

TEST(HiddenCallers, MatchesTheNameBeforeTheFirstOnAt) {
  struct Case {
    std::string record;
    std::vector<std::string> names;
    bool want;
  };
  const std::string kTail = " on at 10:00:00 from TOWN,  2400 BAUD,N";
  const Case kCases[] = {
      // Letter case, both ways.
      {"SYSOP" + kTail, {"sysop"}, true},
      {"SySoP" + kTail, {"SYSOP"}, true},
      // Any of the names; another caller's is not hidden.
      {"SYSOP" + kTail, {"ANNA", "Sysop"}, true},
      {"ANNA" + kTail, {"SYSOP"}, false},
      {"SYSOP" + kTail, {}, false},
      // The whole name, not a part of it.
      {"SYSOP2" + kTail, {"SYSOP"}, false},
      {"SYSOP" + kTail, {"SYS"}, false},
      {"MAX SYSOP" + kTail, {"SYSOP"}, false},
      // Trailing spaces are cut, only spaces; leading spaces count.
      {"SYSOP    " + kTail, {"SYSOP"}, true},
      {"SYSOP\t" + kTail, {"SYSOP"}, false},
      {std::string("SYSOP\0", 6) + kTail, {"SYSOP"}, false},
      {"  SYSOP" + kTail, {"SYSOP"}, false},
      {"  SYSOP" + kTail, {"  sysop"}, true},
      // Only A-Z and a-z fold: '@' and '`', '[' and '{', the PC's accented
      // capitals and small letters are all different bytes.
      {"@[" + kTail, {"`{"}, false},
      {"\x90MILE" + kTail, {"\x82mile"}, false},
      {"\x90mile" + kTail, {"\x90MILE"}, true},
      // The first "on at" ends the name; "ON AT" is no marker.
      {"SYSOP on at 10:00 from ANNA on at", {"SYSOP"}, true},
      {"ANNA on at 10:00 SYSOP on at", {"SYSOP"}, false},
      {"SYSOP ON AT 10:00:00", {"SYSOP"}, false},
      // The name alone, without "on at", is no logon.
      {"SYSOP", {"SYSOP"}, false},
      {"*** SYSOP logged off", {"*** SYSOP logged off"}, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, IsHiddenLogon(Record(c.record), c.names))
        << "record: " << c.record;
  }
}

}  // namespace
}  // namespace callerlog

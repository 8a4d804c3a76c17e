#include "text/edit_distance.h"

#include <gtest/gtest.h>

#include <string_view>

namespace text {
namespace {

TEST(EditDistance, CountsEachEditOnceAndASwapAsOne) {
  struct Case {
    std::string_view name;
    std::string_view other;
    int distance;
  };
  const Case kCases[] = {
      {"", "", 0},
      {"--strict", "--strict", 0},
      {"--stirct", "--strict", 1},  // two neighbours swapped
      {"--jsno", "--json", 1},
      {"--versoin", "--version", 1},
      {"--chek", "--check", 1},  // one left out
      {"--checkk", "--check", 1},
      {"--chuck", "--check", 1},
      {"ab", "ba", 1},
      {"abc", "ca", 3},  // no byte is edited twice
      {"", "abc", 3},
      {"TOLV_FILE_CREDT", "TOLV_FILE_CREDIT", 1},
      {"tolv_file_credit", "TOLV_FILE_CREDIT", 14},  // case counts
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.distance, EditDistance(c.name, c.other))
        << c.name << " / " << c.other;
    EXPECT_EQ(c.distance, EditDistance(c.other, c.name))
        << c.other << " / " << c.name;
  }
}

TEST(EditDistance, TheNearestNameIsOneWithinReachAndWithoutATie) {
  constexpr std::string_view kKnown[] = {"--check", "--hide", "--help",
                                         "--json", "--strict"};
  EXPECT_EQ("--strict", NearestName("--stirct", kKnown, 2));
  EXPECT_EQ("--check", NearestName("--chekc", kKnown, 2));
  // --hide and --help are both one away.
  EXPECT_EQ("", NearestName("--hepe", kKnown, 2));
  EXPECT_EQ("", NearestName("--colour", kKnown, 2));
  EXPECT_EQ("", NearestName("--json", kKnown, 2));  // no guess of itself
}

}  // namespace
}  // namespace text

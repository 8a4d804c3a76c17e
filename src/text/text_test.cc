#include "text/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "failure/failure_for_tests.h"

namespace text {
namespace {

using std::string_view_literals::operator""sv;

// The tests that pass this place look at results and error numbers only, not at the place itself.
constexpr Position kWhere = Position::kLineName;

// Shows zero bytes and other control codes when a case fails.
std::string Shown(std::string_view s) {
  std::string shown;
  for (const char c : s) {
    // Where char is signed, byte FFh would otherwise come out as -1 instead of 255.
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) {
      shown += "\\x" + std::to_string(code);
    } else {
      shown += c;
    }
  }
  return "\"" + shown + "\"";
}

TEST(TextLeftRight, TakeUpToTheCountFromEachEnd) {
  struct Case {
    std::string_view s;
    int n;
    std::string_view left;
    std::string_view right;
  };
  // Counts of 5 and 32767 for a text of 4 bytes must give the whole text: TextRight returns early
  // there, since 4 - 5 would wrap around in size_t. The last case shows that a zero byte counts
  // like any other.
  const Case kCases[] = {
      {"BAUD", 0, "", ""},
      {"BAUD", 1, "B", "D"},
      {"BAUD", 3, "BAU", "AUD"},
      {"BAUD", 4, "BAUD", "BAUD"},
      {"BAUD", 5, "BAUD", "BAUD"},
      {"BAUD", 32767, "BAUD", "BAUD"},
      {"", 0, "", ""},
      {"", 3, "", ""},
      {"a\0b\0"sv, 2, "a\0"sv, "b\0"sv},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.left, TextLeft(c.s, c.n, kWhere)) << Shown(c.s) << " n=" << c.n;
    EXPECT_EQ(c.right, TextRight(c.s, c.n, kWhere))
        << Shown(c.s) << " n=" << c.n;
  }
}

TEST(TextMid, TakesWhatLiesFromThePosition) {
  struct Case {
    std::string_view s;
    int p;
    int n;
    std::string_view want;
  };
  // Position 4 with a count of 10 starts at index 3 and takes the two bytes left. Position 6 is
  // index 5, just past the last byte, and gives an empty text rather than an error.
  const Case kCases[] = {
      {"ABCDE", 1, 5, "ABCDE"}, {"ABCDE", 2, 3, "BCD"}, {"ABCDE", 4, 10, "DE"},
      {"ABCDE", 5, 1, "E"},     {"ABCDE", 6, 1, ""},    {"ABCDE", 6, 0, ""},
      {"ABCDE", 100, 3, ""},    {"ABCDE", 3, 0, ""},    {"", 1, 1, ""},
      {"A\0C"sv, 2, 1, "\0"sv},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, TextMid(c.s, c.p, c.n, kWhere))
        << Shown(c.s) << " p=" << c.p << " n=" << c.n;
  }
}

TEST(TextFind, DecidesInItsFixedOrder) {
  struct Case {
    int p;
    std::string_view s;
    std::string_view t;
    int want;
  };
  // For p = 7 the search starts at index 6, past the first BAUD at index 5, and finds the next at
  // index 15, which is position 16. From 17 on no whole BAUD is left, so the answer is 0.
  const Case kCases[] = {
      // An empty s finds nothing, not even the empty text.
      {1, "", "", 0},
      {1, "", "x", 0},
      // Past the end finds nothing, not even the empty text.
      {4, "abc", "", 0},
      {4, "abc", "c", 0},
      // Inside s, the empty text is found where the search starts.
      {1, "abc", "", 1},
      {3, "abc", "", 3},
      // The leftmost occurrence at or after p.
      {1, "2400 BAUD 9600 BAUD", "BAUD", 6},
      {6, "2400 BAUD 9600 BAUD", "BAUD", 6},
      {7, "2400 BAUD 9600 BAUD", "BAUD", 16},
      {17, "2400 BAUD 9600 BAUD", "BAUD", 0},
      // All of t must lie inside s.
      {1, "BAU", "BAUD", 0},
      {2, "xBAUD", "BAUDx", 0},
      {4, "abcd", "d", 4},
      {4, "abcd", "de", 0},
      // Byte-exact: capitals differ, zero bytes are ordinary characters.
      {1, "on at", "ON AT", 0},
      {1, "Baud BAUD", "BAUD", 6},
      {1, "a\0b\0c"sv, "\0c"sv, 4},
      {1, "a\0b"sv, "a\0c"sv, 0},
      // Overlapping candidates.
      {1, "aaab", "aab", 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, TextFind(c.p, c.s, c.t, kWhere))
        << "p=" << c.p << " s=" << Shown(c.s) << " t=" << Shown(c.t);
  }
}

TEST(TextConcat, JoinsUpToTheLongestText) {
  EXPECT_EQ("TOLV1.CFG", TextConcat("TOLV1", ".CFG", kWhere));
  EXPECT_EQ("", TextConcat("", "", kWhere));
  EXPECT_EQ("a\0\0b"sv, TextConcat("a\0"sv, "\0b"sv, kWhere));

  // 32749 + 1 is exactly MaxTextLength, the longest result that is accepted; the refusal of 32751
  // is among the bad arguments below.
  const std::string longest = TextConcat(std::string(32749, 'x'), "y", kWhere);
  EXPECT_EQ(32750, TextLength(longest));
  EXPECT_EQ('y', longest.back());
}

TEST(TextEquals, NeedsTheSameLengthAndBytes) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool want;
  };
  // The cases with zero bytes would fail if the comparison stopped at the first zero: "a\0b" and
  // "a\0c" would then be equal, and so would "a" and "a\0".
  const Case kCases[] = {
      {"", "", true},
      {"BAUD", "BAUD", true},
      {"BAUD", "Baud", false},
      {"BAUD", "BAUD ", false},
      {"BAUD", "BAU", false},
      {"", " ", false},
      {"a\0b"sv, "a\0b"sv, true},
      {"a\0b"sv, "a\0c"sv, false},
      {"a"sv, "a\0"sv, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, TextEquals(c.a, c.b)) << Shown(c.a) << " " << Shown(c.b);
  }
}

TEST(TextTrimLeft, RemovesOnlyLeadingSpaces) {
  struct Case {
    std::string_view s;
    std::string_view want;
  };
  // Trimming stops at the first byte that is not code 32: a tab in front keeps the space behind
  // it, and a zero byte or FFh is kept as well.
  const Case kCases[] = {
      {"", ""},
      {"    ", ""},
      {"  12 ", "12 "},
      {"12", "12"},
      {"\t 12", "\t 12"},
      {" \t12", "\t12"},
      {" \0x"sv, "\0x"sv},
      {"\xFF", "\xFF"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, TextTrimLeft(c.s)) << Shown(c.s);
  }
}

TEST(TextLength, CountsEveryByte) {
  EXPECT_EQ(0, TextLength(""));
  // Without sv this text would have length 0.
  EXPECT_EQ(3, TextLength("\0\0\0"sv));
  EXPECT_EQ(64, TextLength(std::string(64, '\0')));
}

TEST(TextOperations, RefuseBadArgumentsWithTheirNumbers) {
  const std::string longest(32750, 'x');
  struct Case {
    const char* call;
    std::function<void()> code;
    int want;
  };
  const Case kCases[] = {
      {"TextLeft(s, -1)", [] { TextLeft("abc", -1, kWhere); }, 5},
      {"TextLeft('', -1)", [] { TextLeft("", -1, kWhere); }, 5},
      {"TextRight(s, -1)", [] { TextRight("abc", -1, kWhere); }, 5},
      {"TextRight('', -1)", [] { TextRight("", -1, kWhere); }, 5},
      {"TextMid(s, 0, 0)", [] { TextMid("abc", 0, 0, kWhere); }, 5},
      {"TextMid('', 0, 0)", [] { TextMid("", 0, 0, kWhere); }, 5},
      {"TextMid(s, -1, 1)", [] { TextMid("abc", -1, 1, kWhere); }, 5},
      {"TextMid(s, 1, -1)", [] { TextMid("abc", 1, -1, kWhere); }, 5},
      {"TextMid(s, 9, -1)", [] { TextMid("abc", 9, -1, kWhere); }, 5},
      {"TextFind(0, s, t)", [] { TextFind(0, "abc", "a", kWhere); }, 5},
      {"TextFind(0, '', '')", [] { TextFind(0, "", "", kWhere); }, 5},
      {"TextFind(-1, s, '')", [] { TextFind(-1, "abc", "", kWhere); }, 5},
      {"TextConcat(32750, 1)", [&longest] { TextConcat(longest, "y", kWhere); },
       15},
      {"TextConcat(1, 32750)", [&longest] { TextConcat("y", longest, kWhere); },
       15},
      {"TextConcat(32750, 32750)",
       [&longest] { TextConcat(longest, longest, kWhere); }, 15},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, ErrorNumberOf(c.code)) << c.call;
  }
}

TEST(TextOperations, ReportTheCallersPlace) {
  const auto failure =
      FailureOf([] { TextMid("abc", 0, 1, Position::kLinePlace); });
  // Stops the test here when nothing failed, as the next line reads the failure's content.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(static_cast<int>(Position::kLinePlace), failure->program_position);
}

}  // namespace
}  // namespace text

#include "text/text_value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure_for_tests.h"
#include "text/number.h"

namespace text {
namespace {

using std::string_view_literals::operator""sv;

constexpr long double kBeyondRange = 0x1p127L;
constexpr Position kWhere = Position::kConfigCallerCountStore;

struct Case {
  std::string in;
  long double want;
};

// A constant beyond a double's range, as the C library reads it: the same
// value the compiler would make of it as a literal, but without the
// compiler's warning where a long double is only a double (armhf), where
// it reads as infinity or 0.
long double Wide(const char* constant) {
  return std::strtold(constant, nullptr);
}

// Values are compared exactly: each expected literal is rounded once by
// the compiler, so a conversion that loses a bit more than it must shows.
void ExpectValues(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, TextValue(c.in)) << "in: \"" << c.in << "\"";
  }
}

TEST(TextValue, ReadsTheDecimalNumberAtTheFront) {
  ExpectValues({
      {"", 0},
      {"   ", 0},
      {" \t\n", 0},
      {"7", 7},
      {" 12AB", 12},
      {"\t\n 5", 5},
      {"\r5", 0},
      {"1 2", 1},
      {"- 5", 0},
      {"+5", 5},
      {"-3.5E1", -35},
      {"1.2.3", 1.2L},
      {".5", 0.5L},
      {"5.", 5},
      {"-.25", -0.25L},
      {"000123", 123},
      {"0.000123", 0.000123L},
      {"12,5", 12},
      {"--5", 0},
      {"+-5", 0},
      {".", 0},
      {"+", 0},
      {"-", 0},
      {"-&H1", 0},
      {std::string{'5', '\0', '7'}, 5},
  });
}

TEST(TextValue, ReadsTheExponentAfterTheDigits) {
  ExpectValues({
      {"1e2", 100},
      {"1E+2", 100},
      {"1D2", 100},
      {"1d-2", 0.01L},
      {"25E-1x", 2.5L},
      {"1E", 1},
      {"1E+", 1},
      {"1E-", 1},
      {"1Ex", 1},
      {"1E 2", 1},
      {"1 E2", 1},
      {"1E2.5", 100},
      {"1E+-2", 1},
      {"E", 0},
      {"E5", 0},
      {".E5", 0},
      {"1F2", 1},
      {"1.5e0003", 1500},
  });
}

TEST(TextValue, UsesEighteenSignificantDigits) {
  ExpectValues({
      {"123456789012345678", 123456789012345678.0L},
      // Later digits only move the decimal point.
      {"1234567890123456789", 1234567890123456780.0L},
      {"123456789012345678999", 123456789012345678000.0L},
      {"123456789012345678.9", 123456789012345678.0L},
      {"0.1234567890123456789", 0.123456789012345678L},
      // Leading zeros are not significant.
      {"0000.0000123456789012345678999", 0.0000123456789012345678L},
      {"-987654321098765432E-30", -987654321098765432E-30L},
      {"999999999999999999E4914", Wide("999999999999999999E4914")},
      {"123456789012345678E-4950", Wide("123456789012345678E-4950")},
      {std::string(400, '9'), Wide("999999999999999999E382")},
      {"0." + std::string(4900, '0') + "1", Wide("1E-4901")},
      {"1" + std::string(4000, '0') + "E-4000", 1},
  });
}

TEST(TextValue, CapsTheExponentAndTheRange) {
  ExpectValues({
      {"1E4000", Wide("1E4000")},
      {"0.001E4934", Wide("1E4931")},
      {"1E-4900", Wide("1E-4900")},
      {"1.18973149535723176E4932", Wide("1.18973149535723176E4932")},
      // Beyond the extended format: 2^127 with the number's sign.
      {"1.2E4932", kBeyondRange},
      {"1E9999", kBeyondRange},
      {"-1E9999", -kBeyondRange},
      {"1E99999999999999999999", kBeyondRange},
      {"1" + std::string(5000, '0'), kBeyondRange},
      // Only the written exponent is capped, not the shift of the digits.
      {"1" + std::string(9999, '0') + "E-99999", 1},
      // Below the extended format: 0.
      {"1E-9999", 0},
      {"-1E-9999", 0},
      {"0." + std::string(5000, '0') + "1", 0},
  });
}

TEST(TextValue, NeverGivesANegativeZero) {
  for (const char* in : {"-0", "-0.0E5", "-1E-9999", "-.", "-"}) {
    EXPECT_FALSE(std::signbit(TextValue(in))) << "in: \"" << in << "\"";
  }
}

TEST(TextValue, ReadsTheRadixForms) {
  ExpectValues({
      {"&h1f", 31},
      {"&H1F", 31},
      {"&hAbC", 2748},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 0},
      {"&H10001", 0},
      {"&H1FFFF", 0},
      {"&H0000FFFF", -1},
      {"&HFFFFFFFFFFFFFFFFFFFF", 0},
      {"&H1G", 1},
      {"&HG", 0},
      {"&H", 0},
      {"&O777", 511},
      {"&o17", 15},
      {"&Q17", 15},
      {"&q17", 15},
      {"&O8", 0},
      {"&O178", 15},
      {"&17", 15},
      {"&177777", -1},
      {"&200000", 0},
      {"&200001", 0},
      {"&9", 0},
      {"&8", 0},
      {"&", 0},
      {"&Z1", 0},
      {"&B101", 5},
      {"&b1012", 5},
      {"&B1111111111111111", -1},
      {"&B2", 0},
      {"  &H1F", 31},
      {"\t&17", 15},
      {"& H1", 0},
      {"&H1.5", 1},
      {"&H1E2", 0x1E2},
  });
}

TEST(TextValue, TellsHowMuchOfTheTextTheNumberTook) {
  struct Read {
    std::string in;
    std::size_t length;
  };
  const Read kCases[] = {
      {"", 0},        {"ten", 0},     {"   ", 0},
      {"-", 0},       {".", 0},       {"E5", 0},
      {"- 5", 0},     {"10", 2},      {"-5", 2},
      {"+5", 2},      {" 7", 2},      {"\t\n7x", 3},
      {"1O", 1},      {"10.6", 4},    {"1.2.3", 3},
      {"5.", 2},      {"1e3", 3},     {"1E+", 3},
      {"1Ex", 2},     {"1E 2", 2},    {"25E-1x", 5},
      {"&H1F", 4},    {"&H1G", 3},    {"&H", 0},
      {"&", 0},       {"&17", 3},     {"&O8", 0},
      {"&H10000", 7}, {"  &B101", 7}, {"&HFFFFFFFFFFFFFFFFFFFF", 22},
  };
  for (const Read& c : kCases) {
    std::size_t length = 99;
    const long double value = TextValue(c.in, &length);
    EXPECT_EQ(c.length, length) << "in: \"" << c.in << "\"";
    // Only what it took counts: the rest reads as nothing more.
    EXPECT_EQ(value, TextValue(std::string_view(c.in).substr(0, length)))
        << "in: \"" << c.in << "\"";
  }
}

TEST(TextValue, OfOneCharacterIsNonZeroOnlyForOneToNine) {
  for (int code = 0; code <= 255; ++code) {
    const std::string one(1, static_cast<char>(code));
    const long double want = (code >= '1' && code <= '9') ? code - '0' : 0;
    EXPECT_EQ(want, TextValue(one)) << "code " << code;
  }
}

TEST(TextValue, StoresAsSingleOnlyWhenItFits) {
  EXPECT_EQ(FLT_MAX, StoreSingle(TextValue("3.4028235E38"), kWhere));
  EXPECT_EQ(0x1p127f, StoreSingle(TextValue("1E9999"), kWhere));
  EXPECT_EQ(0.1f, StoreSingle(TextValue("0.1"), kWhere));
  EXPECT_EQ(
      6, ErrorNumberOf([] { StoreSingle(TextValue("3.4028236E38"), kWhere); }));
  EXPECT_EQ(6, ErrorNumberOf([] { StoreSingle(TextValue("1E39"), kWhere); }));
  EXPECT_EQ(6, ErrorNumberOf([] { StoreSingle(TextValue("1E4000"), kWhere); }));
}

}  // namespace
}  // namespace text

#include "text/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "failure/failure_for_tests.h"

namespace text {
namespace {

constexpr Position kWhere = Position::kScanShownCount;
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
constexpr long double kNan = std::numeric_limits<long double>::quiet_NaN();

// Where a long double is only a double (armhf), the cases that need more
// precision or range than a double's are left out: their constants could
// not even be written there.
#define TOLV_WIDE_LONG_DOUBLE \
  (LDBL_MANT_DIG > DBL_MANT_DIG && LDBL_MAX_EXP > DBL_MAX_EXP)

TEST(RoundToInt, RoundsTiesToEven) {
  struct Case {
    long double x;
    int want;
  };
  const Case kCases[] = {
    {0.0L, 0},
    {-0.0L, 0},
    {0.5L, 0},
    {1.5L, 2},
    {2.5L, 2},
    {3.5L, 4},
    {-0.5L, 0},
    {-1.5L, -2},
    {-2.5L, -2},
    {0.49L, 0},
    {0.51L, 1},
    {2.4999L, 2},
    {-2.51L, -3},
    {7.0L, 7},
    {32767.0L, 32767},
    {32767.49L, 32767},
    {-32768.0L, -32768},
    {-32768.5L, -32768},
    {-32768.49L, -32768},
#if TOLV_WIDE_LONG_DOUBLE
    // Just above a tie must not be taken for one.
    {0.5L + 0x1p-60L, 1},
#endif
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, RoundToInt(c.x, kWhere)) << "x=" << c.x;
  }
}

TEST(RoundToInt, FailsWithSixWhenTheRoundedValueDoesNotFit) {
  const long double kCases16[] = {
    32767.5L,
    32768.0L,
    -32768.51L,
    -32769.5L,
    1e10L,
    -1e30L,
#if TOLV_WIDE_LONG_DOUBLE
    1e4000L,
#endif
    kInfinity,
    -kInfinity,
    kNan
  };
  for (const long double x : kCases16) {
    EXPECT_EQ(6, ErrorNumberOf([x] { RoundToInt(x, kWhere); })) << "x=" << x;
  }
}

TEST(StoreSingle, RoundsOnceToNearestEven) {
  struct Case {
    const char* name;
    long double x;
    float want;
  };
  const Case kCases[] = {
    {"whole", 25.0L, 25.0f},
    {"tie below goes down to even", 1.0L + 0x1p-24L, 1.0f},
    {"tie above goes up to even", 1.0L + 0x3p-24L, 1.0f + 0x1p-22f},
#if TOLV_WIDE_LONG_DOUBLE
    // Rounded through a double first, the 2^-60 would be lost and the
    // tie would go down to 1.
    {"just above a tie", 1.0L + 0x1p-24L + 0x1p-60L, 1.0f + 0x1p-23f},
#endif
    {"largest float", 3.4028235E38L, FLT_MAX},
    {"negative largest", -3.4028235E38L, -FLT_MAX},
    {"2^127", 0x1p127L, 0x1p127f},
    {"smallest subnormal", 1.4E-45L, 0x1p-149f},
    {"below every float", 1E-50L, 0.0f},
#if TOLV_WIDE_LONG_DOUBLE
    {"far below every float", 1E-4000L, 0.0f},
#endif
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, StoreSingle(c.x, kWhere)) << c.name;
  }
}

TEST(StoreSingle, FailsWithSixWhenTheValueRoundsToInfinity) {
  // Half a step above the largest float is a tie, and ties go to the even
  // neighbour, which is infinity.
  const long double kHalfStepAbove = 0x1.ffffffp127L;
  const long double kCases[] = {
    3.4028236E38L,
    -3.4028236E38L,
    kHalfStepAbove,
    1E39L,
#if TOLV_WIDE_LONG_DOUBLE
    1E4000L,
#endif
    kInfinity,
    -kInfinity
  };
  for (const long double x : kCases) {
    EXPECT_EQ(6, ErrorNumberOf([x] { StoreSingle(x, kWhere); })) << "x=" << x;
  }
  // Just below the tie: a double has no room for 2^-64 of a step, so the
  // case is the wider formats' alone.
#if TOLV_WIDE_LONG_DOUBLE
  EXPECT_EQ(FLT_MAX, StoreSingle(kHalfStepAbove - 0x1p64L, kWhere));
#endif
}

TEST(NumberFailures, ReportTheCallersPlace) {
  const auto failure =
      FailureOf([] { RoundToInt(40000.0L, Position::kTrailerBlankLineCount); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(6, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kTrailerBlankLineCount),
            failure->program_position);
}

}  // namespace
}  // namespace text

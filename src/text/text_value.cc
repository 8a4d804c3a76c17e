#include "text/text_value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace text {

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kExponentCap = 9999;
constexpr long double kBeyondRange = 0x1p127L;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit in bases up to 36: 0-9, then letters of either case.
int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The base that the character after "&" selects, or 0 when that character
// is no selector and is itself the first octal digit ("&17" is 15).
int SelectedBase(char c) {
  switch (c) {
    case 'H':
    case 'h':
      return 16;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      return 8;
    case 'B':
    case 'b':
      return 2;
    default:
      return 0;
  }
}

// `digits` is what follows the "&"; *length is how many bytes of it were
// read, 0 where no digit was.
long double RadixValue(std::string_view digits, std::size_t* length) {
  *length = 0;
  if (digits.empty()) return 0;
  int base = SelectedBase(digits.front());
  std::size_t at = 0;
  if (base == 0) {
    base = 8;
  } else {
    at = 1;
  }
  uint32_t value = 0;
  for (; at < digits.size(); ++at) {
    const int digit = DigitValue(digits[at]);
    if (digit < 0 || digit >= base) break;
    *length = at + 1;
    // Once past 16 bits the result is 0 whatever follows; a long run of
    // digits can't overflow `value` either, as it stays below 2^32 here.
    if (value <= 0xFFFF) {
      value =
          value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
  }
  if (value > 0xFFFF) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// mantissa * 10^exponent, rounded once to the extended format.  glibc's
// strtold rounds correctly, which a product of powers of ten computed in
// long double would not for exponents past 27 (the last exact 10^k).  The
// text holds only digits and "e", so the locale's decimal point can't
// change what is read.
long double ScaleByPowerOfTen(uint64_t mantissa, long exponent) {
  const std::string digits = std::to_string(mantissa);
  const std::string scaled = digits + "e" + std::to_string(exponent);
  const long double value = std::strtold(scaled.c_str(), nullptr);
  if (!std::isinf(value)) return value;
  // Where long double is the extended format (x86-64) or wider (arm64),
  // only a number beyond the extended format overflows.  Where it is a
  // double (32-bit ARM), one from about 1.8E308 up does: such a number is
  // within the extended format, so it keeps the infinity that is too large
  // for single precision, as the extended value would be, and fails where
  // it is stored.
  if (std::numeric_limits<long double>::max_exponent >= 16384) {
    return kBeyondRange;
  }
  // The extended format's largest value, 1.18973149535723176502E4932, by
  // its first 18 digits and its power of ten.
  constexpr std::string_view kLargestDigits = "118973149535723176";
  constexpr long kLargestPower = 4932;
  const long power = static_cast<long>(digits.size()) - 1 + exponent;
  std::string leading = digits;
  leading.resize(kLargestDigits.size(), '0');
  const bool is_beyond = power > kLargestPower ||
                         (power == kLargestPower && leading > kLargestDigits);
  return is_beyond ? kBeyondRange : value;
}

// The digits of a decimal number, with at most one point: the first 18
// significant ones as a whole number, and the power of ten that scales it.
struct Mantissa {
  uint64_t digits = 0;
  long exponent = 0;
  bool has_digit = false;
};

Mantissa ReadMantissa(std::string_view s, size_t* i) {
  Mantissa mantissa;
  int used_digits = 0;
  bool has_point = false;
  for (; *i < s.size(); ++*i) {
    const char c = s[*i];
    if (c == '.' && !has_point) {
      has_point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    mantissa.has_digit = true;
    if (used_digits < kSignificantDigits) {
      // Zeros before the first other digit are not significant; after the
      // point they still move it.
      if (mantissa.digits != 0 || c != '0') {
        mantissa.digits = mantissa.digits * 10 + static_cast<uint64_t>(c - '0');
        ++used_digits;
      }
      if (has_point) --mantissa.exponent;
    } else if (!has_point) {
      ++mantissa.exponent;
    }
  }
  return mantissa;
}

// A sign, "+" or "-", when one stands at *i; true for "-".
bool ReadSign(std::string_view s, size_t* i) {
  if (*i >= s.size() || (s[*i] != '+' && s[*i] != '-')) return false;
  return s[(*i)++] == '-';
}

// The exponent after E, e, D or d, with its sign, capped at 9999; 0 where
// none follows.
long ReadExponent(std::string_view s, size_t* i) {
  if (*i >= s.size() ||
      (s[*i] != 'E' && s[*i] != 'e' && s[*i] != 'D' && s[*i] != 'd')) {
    return 0;
  }
  ++*i;
  const bool is_negative = ReadSign(s, i);
  long written = 0;
  for (; *i < s.size() && IsDigit(s[*i]); ++*i) {
    written = written * 10 + (s[*i] - '0');
    if (written > kExponentCap) written = kExponentCap;
  }
  return is_negative ? -written : written;
}

}  // namespace

long double TextValue(std::string_view s, std::size_t* length_read) {
  std::size_t length = 0;
  if (length_read == nullptr) length_read = &length;
  *length_read = 0;
  // A carriage return is not skipped: it ends a line, it isn't a blank.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  if (i < s.size() && s[i] == '&') {
    const long double value = RadixValue(s.substr(i + 1), &length);
    if (length != 0) *length_read = i + 1 + length;
    return value;
  }

  const bool is_negative = ReadSign(s, &i);
  const Mantissa mantissa = ReadMantissa(s, &i);
  if (!mantissa.has_digit) return 0;
  const long exponent = mantissa.exponent + ReadExponent(s, &i);
  *length_read = i;

  // What rounds to nothing in the extended format (its subnormals are kept)
  // reads as 0, and so does -0: never hand back a negative zero.
  if (mantissa.digits == 0) return 0;
  const long double magnitude = ScaleByPowerOfTen(mantissa.digits, exponent);
  if (magnitude == 0) return 0;
  return is_negative ? -magnitude : magnitude;
}

}  // namespace text

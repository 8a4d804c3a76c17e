// ASCII letter case.  Names and log records are the board's bytes (code page
// 437), so only A-Z and a-z have a case here, whatever the locale of the
// shell that starts the program says.  Takes no memory.
#ifndef SRC_PLATFORM_ASCII_H_
#define SRC_PLATFORM_ASCII_H_

#include <algorithm>
#include <string_view>

namespace platform {

inline bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Whether a and b are the same but for the case of ASCII letters.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return UpperAscii(x) == UpperAscii(y);
  });
}

/// Whether `text` holds `word` but for the case of ASCII letters.
inline bool HoldsIgnoringAsciiCase(std::string_view text,
                                   std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(),
                     [](char x, char y) {
                       return UpperAscii(x) == UpperAscii(y);
                     }) != text.end();
}

}  // namespace platform

#endif  // SRC_PLATFORM_ASCII_H_

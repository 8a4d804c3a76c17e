#include "text/text.h"

#include <string>
#include <string_view>

#include "failure/run_error.h"

namespace text {

int TextLength(std::string_view s) { return static_cast<int>(s.size()); }

std::string TextLeft(std::string_view s, int n, Position where) {
  if (n < 0) RunError(ErrorNumber::kBadArgument, where);
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string TextRight(std::string_view s, int n, Position where) {
  if (n < 0) RunError(ErrorNumber::kBadArgument, where);
  const size_t count = static_cast<size_t>(n);
  if (count >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - count));
}

std::string TextMid(std::string_view s, int p, int n, Position where) {
  // A position below 1 is refused even when nothing would be taken.
  if (n < 0 || p < 1) RunError(ErrorNumber::kBadArgument, where);
  const size_t start = static_cast<size_t>(p) - 1;
  if (start >= s.size()) return std::string();
  return std::string(s.substr(start, static_cast<size_t>(n)));
}

int TextFind(int p, std::string_view s, std::string_view t, Position where) {
  // The order of these tests matters: an empty t is found at p only when p
  // lies inside a non-empty s.
  if (p < 1) RunError(ErrorNumber::kBadArgument, where);
  if (s.empty()) return 0;
  if (static_cast<size_t>(p) > s.size()) return 0;
  if (t.empty()) return p;
  const size_t found = s.find(t, static_cast<size_t>(p) - 1);
  if (found == std::string_view::npos) return 0;
  return static_cast<int>(found) + 1;
}

std::string TextConcat(std::string_view a, std::string_view b, Position where) {
  // Checked before anything is allocated, so the refusal is 15 however much
  // memory is free.
  if (a.size() + b.size() > static_cast<size_t>(MaxTextLength)) {
    RunError(ErrorNumber::kTextTooLong, where);
  }
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a);
  joined.append(b);
  return joined;
}

bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

std::string TextTrimLeft(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(s.substr(first));
}

}  // namespace text

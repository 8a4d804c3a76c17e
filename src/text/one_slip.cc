#include "text/one_slip.h"

#include "platform/ascii.h"

namespace text {
namespace {

bool SameLetter(char a, char b) {
  return platform::UpperAscii(a) == platform::UpperAscii(b);
}

// Whether `longer` is `shorter` with one character more, case aside.
bool HasOneMore(std::string_view longer, std::string_view shorter) {
  std::size_t at = 0;
  while (at < shorter.size() && SameLetter(longer[at], shorter[at])) ++at;
  return platform::EqualIgnoringAsciiCase(longer.substr(at + 1),
                                          shorter.substr(at));
}

}  // namespace

bool DiffersByOneSlip(std::string_view name, std::string_view other) {
  if (name == other) return false;
  if (name.size() == other.size()) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (!SameLetter(name[i], other[i])) ++differing;
    }
    return differing <= 1;
  }
  if (name.size() == other.size() + 1) return HasOneMore(name, other);
  if (other.size() == name.size() + 1) return HasOneMore(other, name);
  return false;
}

}  // namespace text

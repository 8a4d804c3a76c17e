#include "callerlog/caller_list.h"

#include <string>
#include <string_view>

#include "callerlog/carrier_drop.h"
#include "failure/position.h"
#include "text/text.h"

namespace callerlog {

std::string MaskControlBytes(std::string_view text) {
  std::string masked(text);
  for (char& c : masked) {
    // Where char is signed, bytes from 80h up are negative and would pass the test for below 0x20;
    // the cast keeps them as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return masked;
}

std::string DisplayLineOf(const ListEntry& entry) {
  if (!entry.is_dropped_carrier) return MaskControlBytes(entry.line);
  return MaskControlBytes(text::TextConcat(entry.dropped_name, kDisplayDropText,
                                           Position::kDropMessage));
}

}  // namespace callerlog

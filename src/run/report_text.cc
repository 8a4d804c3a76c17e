#include "run/report_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace run {

void ReportText::Append(std::string_view text) {
  const std::size_t count = std::min(text.size(), kCapacity - size_);
  std::memcpy(bytes_.data() + size_, text.data(), count);
  size_ += count;
}

void ReportText::AppendNumber(std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion can't run out
  // of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ReportText::AppendGrouped(std::int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 0 && text[0] != '-' && (text.size() - i) % 3 == 0) Append(",");
    Append(text.substr(i, 1));
  }
}

void ReportText::AppendEscaped(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      Append(std::string_view(&c, 1));
    } else {
      // Byte 1Bh gives \x1B: its high half is 1, its low half 11, the digit B.
      const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      Append(std::string_view(escaped, sizeof escaped));
    }
  }
}

void ReportText::EndLine() {
  // Without this step the line feed would land one past the buffer's end.
  if (size_ == kCapacity) --size_;
  bytes_[size_++] = '\n';
}

}  // namespace run

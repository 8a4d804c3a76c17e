// Text built in place for the failure path, which must work when memory has
// run out: a fixed buffer, no memory from the heap.  What doesn't fit is
// dropped, so a report is cut short rather than lost.
#ifndef SRC_RUN_REPORT_TEXT_H_
#define SRC_RUN_REPORT_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace run {

class ReportText {
 public:
  static constexpr std::size_t kCapacity = 4096;

  void Append(std::string_view text);
  void AppendNumber(std::int64_t number);
  /// A number of 0 or more with its thousands set apart: "2,624".
  void AppendGrouped(std::int64_t number);
  /// Bytes below 20h, 7Fh and bytes above it as \xNN (two capital hex
  /// digits), so that none reaches a terminal or a log viewer raw.
  void AppendEscaped(std::string_view text);
  /// Ends the text with a line feed, in the last place if it is full.
  void EndLine();

  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kCapacity> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace run

#endif  // SRC_RUN_REPORT_TEXT_H_

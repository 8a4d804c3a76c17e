// The buffer an input file is read through: 128 bytes, filled again from
// the file at the position of the next byte whenever a read begins, so data
// another program appends meanwhile is seen (a device, which can't be read
// again, only when the buffer is used up).  What the bytes consumed tell of
// their line ends is kept as they are consumed, so that a likely mistake in
// them is told without reading the file again.
//
// A pipe or a device that gives more than kMostDeviceBytes is given up on:
// a file read by item must end, and memory must not run out first.
#ifndef SRC_TEXT_INPUT_BUFFER_H_
#define SRC_TEXT_INPUT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/position.h"
#include "platform/file_system.h"
#include "text/line_end_scan.h"

namespace text {

/// The most a run takes from a pipe or a device read by item.
inline constexpr std::int64_t kMostDeviceBytes = 16 << 20;

class InputBuffer {
 public:
  static constexpr int kNoByte = -1;

  InputBuffer() = default;
  /// Reads `file`, which must outlive the buffer, from its start.
  explicit InputBuffer(platform::InputFile& file) : file_(&file) {}

  /// Starts a read: takes in what the file holds now.
  void BeginRead(Position where);
  /// The next byte (0 to 255) without consuming it, or kNoByte at the end
  /// of the data.  A refused read ends the run at `where`.
  int Peek(Position where);
  void Consume() {
    line_ends_.Take(std::string_view(&bytes_[read_position_], 1));
    ++read_position_;
  }

  /// The file offset of the next byte, the first not consumed.
  std::int64_t position() const {
    return buffer_offset_ + static_cast<std::int64_t>(read_position_);
  }

  /// What the bytes consumed so far tell of their line ends.
  const LineEndScan& ScanOfConsumed() const { return line_ends_; }

  /// The bytes the buffer holds after the ones consumed.
  std::string_view rest() const {
    return std::string_view(bytes_ + read_position_, count_ - read_position_);
  }

 private:
  static constexpr std::size_t kSize = 128;

  void Refill(Position where);

  platform::InputFile* file_ = nullptr;
  // The file offset of the buffer's first byte, the valid bytes in it and
  // the read position within it: buffer_offset_ + read_position_ is the file
  // position of the next byte.
  char bytes_[kSize] = {};
  std::int64_t buffer_offset_ = 0;
  std::size_t count_ = 0;
  std::size_t read_position_ = 0;
  // Set when the last filling found no byte, so that the end of the data
  // is not asked for again within one operation.
  bool is_dry_ = false;
  LineEndScan line_ends_;
};

}  // namespace text

#endif  // SRC_TEXT_INPUT_BUFFER_H_

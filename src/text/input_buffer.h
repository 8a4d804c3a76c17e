// The buffer an input file is read through: 128 bytes, filled again from
// the file at the position of the next byte whenever a read begins, so data
// another program appends meanwhile is seen (a device, which can't be read
// again, only when the buffer is used up).
#ifndef SRC_TEXT_INPUT_BUFFER_H_
#define SRC_TEXT_INPUT_BUFFER_H_

#include <cstddef>
#include <cstdint>

#include "failure/position.h"
#include "platform/file_system.h"

namespace text {

class InputBuffer {
 public:
  static constexpr int kNoByte = -1;

  InputBuffer() = default;
  /// Reads `handle` of `file_system`, which must outlive the buffer, from
  /// the start of the file.
  InputBuffer(platform::FileSystem& file_system, int handle,
              platform::FileKind kind)
      : file_system_(&file_system), handle_(handle), kind_(kind) {}

  /// Starts a read: takes in what the file holds now.
  void BeginRead(Position where);
  /// The next byte (0 to 255) without consuming it, or kNoByte at the end
  /// of the data.  A refused read ends the run at `where`.
  int Peek(Position where);
  void Consume() {
    const char consumed = bytes_[read_position_++];
    if (consumed == '\n' && last_consumed_ != '\r') has_bare_line_feed_ = true;
    if (consumed == '\r') has_carriage_return_ = true;
    if (has_bare_line_feed_ && consumed != '\r' && consumed != '\n' &&
        consumed != ' ' && consumed != '\t') {
      has_joined_lines_ = true;
    }
    last_consumed_ = consumed;
  }

  /// The file offset of the next byte, the first not consumed.
  std::int64_t position() const {
    return buffer_offset_ + static_cast<std::int64_t>(read_position_);
  }

  /// Whether the bytes consumed so far end their lines as Unix does: line
  /// feeds without a carriage return before them, and no carriage return.
  bool has_unix_line_ends() const {
    return has_bare_line_feed_ && !has_carriage_return_;
  }

  /// Whether some data consumed so far follows a line feed without a
  /// carriage return before it: that line feed ended no line, so it joined
  /// two lines into one item.
  bool has_joined_lines() const { return has_joined_lines_; }

 private:
  static constexpr std::size_t kSize = 128;

  void Refill(Position where);

  platform::FileSystem* file_system_ = nullptr;
  int handle_ = -1;
  platform::FileKind kind_ = platform::FileKind::kDisk;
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
  char last_consumed_ = '\0';
  bool has_bare_line_feed_ = false;
  bool has_carriage_return_ = false;
  bool has_joined_lines_ = false;
};

}  // namespace text

#endif  // SRC_TEXT_INPUT_BUFFER_H_

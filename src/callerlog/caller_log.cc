#include "callerlog/caller_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "failure/run_error.h"
#include "text/file_numbers.h"

namespace callerlog {

namespace {

// A logon's drop check reads the record two below it before its
// continuation and the logon itself are read again.  When that check needs
// the next block, the two records at the bottom of the old one are kept
// above it, so nothing of the logon is read twice.
constexpr std::size_t kKeptBytes = 2 * kRecordSize;

}  // namespace

void CallerLog::Open(const text::FileName& name) {
  files_.OpenRecordInput(name, text::kCallerLogFileNumber, Position::kLogOpen,
                         Position::kLogIsTheDisplayFile);
  length_ = files_.Length(text::kCallerLogFileNumber, Position::kLogLength);
  buffer_size_ = 0;
  next_block_size_ = kFirstBlockSize;
}

std::string_view CallerLog::ReadLogRecord(std::int32_t n, Position where) {
  if (n < 1) RunError(ErrorNumber::kBadRecordNumber, where);
  const std::int64_t offset = (static_cast<std::int64_t>(n) - 1) * kRecordSize;
  if (offset > std::numeric_limits<std::uint32_t>::max()) {
    RunError(ErrorNumber::kBadRecordNumber, where);
  }
  const std::int64_t buffer_end =
      buffer_offset_ + static_cast<std::int64_t>(buffer_size_);
  if (buffer_size_ == 0 || offset < buffer_offset_ ||
      offset + kRecordSize > buffer_end) {
    ReadBlock(offset, where);
  }
  return std::string_view(buffer_.data() + (offset - buffer_offset_),
                          kRecordSize);
}

void CallerLog::ReadBlock(std::int64_t record_offset, Position where) {
  const bool is_right_below = buffer_size_ != 0 &&
                              record_offset < buffer_offset_ &&
                              buffer_offset_ - record_offset <=
                                  static_cast<std::int64_t>(next_block_size_);
  if (!is_right_below) next_block_size_ = kFirstBlockSize;
  const std::int64_t block_end =
      is_right_below ? buffer_offset_ : record_offset + kRecordSize;
  const std::int64_t block_offset = std::max<std::int64_t>(
      0, block_end - static_cast<std::int64_t>(next_block_size_));
  const auto block_size = static_cast<std::size_t>(block_end - block_offset);
  const std::size_t kept =
      is_right_below ? std::min(buffer_size_, kKeptBytes) : 0;
  // Nothing counts as held until the block is in, so a failed read leaves
  // no stale record behind.
  buffer_size_ = 0;
  if (buffer_.size() < block_size + kept) buffer_.resize(block_size + kept);
  std::memmove(buffer_.data() + block_size, buffer_.data(), kept);

  // Never past the length taken at the open: what the board appended since
  // reads as absent.
  const std::int64_t readable_end = std::min(block_end, length_);
  std::size_t bytes_read = 0;
  if (readable_end > block_offset) {
    bytes_read = files_.ReadAt(
        text::kCallerLogFileNumber, block_offset, buffer_.data(),
        static_cast<std::size_t>(readable_end - block_offset), where);
  }
  // Zero bytes for the partial last record, records beyond the end and
  // whatever a file that shrank no longer holds.
  std::fill(buffer_.data() + bytes_read, buffer_.data() + block_size, '\0');

  buffer_offset_ = block_offset;
  buffer_size_ = block_size + kept;
  // The scan goes on down: each block read right below the last may be
  // larger, so the longest scans take few reads.
  next_block_size_ = std::min(2 * next_block_size_, kLargestBlockSize);
}

}  // namespace callerlog

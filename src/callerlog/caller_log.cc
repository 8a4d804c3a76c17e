#include "callerlog/caller_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "callerlog/marker_search.h"
#include "failure/run_error.h"

namespace callerlog {

namespace {

// The highest record number whose end still fits a file offset.
constexpr std::int64_t kLastPossibleRecord =
    std::numeric_limits<std::int64_t>::max() / kRecordSize;

std::int64_t OffsetOf(std::int64_t n) { return (n - 1) * kRecordSize; }

// A logon's drop check reads the record two below it before the scan comes
// to the logon's continuation, the record just below the logon: it reads
// that record for the caller line, or examines it next after a drop report.
// When the check needs the next block, the bottom record of the old one is
// kept above it, so that the continuation is not read twice.  (The scan
// holds its own copy of the logon record.)
constexpr std::size_t kKeptBytes = kRecordSize;

}  // namespace

void CallerLog::Open(const text::FileName& name) {
  files_.OpenRecordInput(name, file_number_, Position::kLogOpen,
                         Position::kLogIsTheDisplayFile);
  // As the open found it: the same length as asked for at once, without a
  // second call.
  length_ = files_.LengthAtOpen(file_number_, Position::kLogLength);
  if (length_ % kRecordSize != 0) WaitForAWholeRecord();
  buffer_size_ = 0;
  next_block_size_ = kFirstBlockSize;
}

void CallerLog::WaitForAWholeRecord() {
  std::int64_t length =
      files_.LengthAfter(file_number_, kFirstLookAgain, Position::kLogLength);
  // A part record that stays as it is was left so (a board that crashed
  // in a write, a log cut short): the log is scanned as it is, at once.
  if (length == length_) return;
  for (auto waited = std::chrono::milliseconds(0);
       length % kRecordSize != 0 && waited < kLongestRecordWait;
       waited += kLookAgain) {
    length = files_.LengthAfter(file_number_, kLookAgain, Position::kLogLength);
  }
  length_ = length;
}

std::int64_t LastRecordOf(std::int64_t length) {
  const std::int64_t whole_records = length / kRecordSize;
  const std::int64_t rest = length % kRecordSize;
  const std::int64_t partial_record = whole_records + 1;
  const bool is_partial_examined =
      rest > kRecordSize / 2 ||
      (rest == kRecordSize / 2 && partial_record % 2 == 0);
  return is_partial_examined ? partial_record : whole_records;
}

std::int64_t CallerLog::FindLogonRecord(std::int64_t n, Position where) {
  while (n >= 1) {
    if (!Holds(n)) ReadLogRecord(n, where);
    // Records from the first in memory up to n.
    const std::int64_t first_held = buffer_offset_ / kRecordSize + 1;
    const std::int64_t found = FindLastLogonRecord(std::string_view(
        Bytes(), static_cast<std::size_t>(n - first_held + 1) * kRecordSize));
    if (found >= 0) return first_held + found;
    n = first_held - 1;
  }
  return 0;
}

std::string_view CallerLog::ReadLogRecord(std::int64_t n, Position where) {
  if (n < 1 || n > kLastPossibleRecord) {
    RunError(ErrorNumber::kBadRecordNumber, where);
  }
  const std::int64_t offset = OffsetOf(n);
  if (!Holds(n)) ReadBlock(offset, where);
  return std::string_view(Bytes() + (offset - buffer_offset_), kRecordSize);
}

bool CallerLog::Holds(std::int64_t n) const {
  if (n < 1 || n > kLastPossibleRecord) return false;
  const std::int64_t offset = OffsetOf(n);
  return offset >= buffer_offset_ &&
         offset + kRecordSize <=
             buffer_offset_ + static_cast<std::int64_t>(buffer_size_);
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
  const std::size_t records = (block_size + kept) / kRecordSize;
  if (buffer_.size() < records) buffer_.resize(records);
  std::memmove(Bytes() + block_size, Bytes(), kept);

  // Never past the length taken at the open: what the board appended since
  // reads as absent.
  const std::int64_t readable_end = std::min(block_end, length_);
  std::size_t bytes_read = 0;
  if (readable_end > block_offset) {
    bytes_read = files_.ReadAt(
        file_number_, block_offset, Bytes(),
        static_cast<std::size_t>(readable_end - block_offset), where);
  }
  // Zero bytes for the partial last record, records beyond the end and
  // whatever a file that shrank no longer holds.
  std::fill(Bytes() + bytes_read, Bytes() + block_size, '\0');

  buffer_offset_ = block_offset;
  buffer_size_ = block_size + kept;
  // The scan goes on down: each block read right below the last may be
  // larger, so the longest scans take few reads.
  next_block_size_ = std::min(2 * next_block_size_, kLargestBlockSize);
}

}  // namespace callerlog

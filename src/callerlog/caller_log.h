// The caller log, read as fixed 64-byte records.
//
// The board appends a text record for every logon and event; record n,
// counting from 1, is bytes (n - 1) * 64 to n * 64 - 1 of the file.  The last
// record may be partial.  The log may be of any length: record numbers and
// offsets are 64-bit.  The length is taken once, at the open: bytes the board
// appends while the scan runs are never read, and a record reads as zero
// bytes wherever it lies beyond that length.  A board that writes a record
// in pieces may be in the middle of one then: a part record at the end that
// grows while the run looks is waited for (WaitForAWholeRecord).
//
// The scan goes from the last record down, so the log is read backwards in
// blocks: a block ends at a record the scan asks for and holds the records
// below it, and the next block lies right below it, so the log is never read
// whole unless the scan goes all the way down, and a scan reads no byte of
// it twice.  Nothing is ever written to it.
#ifndef SRC_CALLERLOG_CALLER_LOG_H_
#define SRC_CALLERLOG_CALLER_LOG_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "failure/position.h"
#include "text/file_table.h"

namespace callerlog {

inline constexpr int kRecordSize = 64;

/// The first block read (64 records), and the largest, reached by doubling
/// the block with every block read right below the one before.  An ordinary
/// run needs one or two blocks, so it starts small; the longest scan then
/// goes at about the speed at which the system copies the log into memory
/// (a GiB in 4,096 reads).  Blocks of 256 KiB still fit the processor's
/// second-level cache, where the search finds them after the copy; smaller
/// ones took more reads, larger ones were no faster.
inline constexpr std::size_t kFirstBlockSize = 4096;
inline constexpr std::size_t kLargestBlockSize = 262144;

/// The record a scan of a log of `length` bytes starts at: the length in
/// records rounded to the nearest whole number, halves to the even one.  So
/// a partial last record of 33 to 63 bytes is the first one examined, one
/// of 1 to 31 bytes never, and one of exactly 32 bytes only when its number
/// is even.  0 for an empty log.
std::int64_t LastRecordOf(std::int64_t length);

/// How long a part record at the log's end is watched for growth, and
/// waited for at most while it grows.
inline constexpr std::chrono::milliseconds kFirstLookAgain{10};
inline constexpr std::chrono::milliseconds kLookAgain{5};
inline constexpr std::chrono::milliseconds kLongestRecordWait{500};

class CallerLog {
 public:
  /// `files` must outlive the log, which it opens as `file_number`.
  CallerLog(text::FileTable& files, int file_number)
      : files_(files), file_number_(file_number) {}
  CallerLog(const CallerLog&) = delete;
  CallerLog& operator=(const CallerLog&) = delete;

  /// Opens the log read-only, excluding no other program (a
  /// missing log is first created empty), and takes its length.
  void Open(const text::FileName& name);

  /// The log's length in bytes when it was opened (0 for a device), or once
  /// a record the board was writing then was finished.
  std::int64_t Length() const { return length_; }

  /// The record the scan starts at (LastRecordOf the length).
  std::int64_t LastRecord() const { return LastRecordOf(length_); }

  /// The highest number from n down to 1 of a record that holds "on at"
  /// wholly inside it, or 0 when none does.  The records on the way are
  /// searched a block at a time, reading blocks as ReadLogRecord does; a
  /// failed read ends the run at `where`.  Afterwards the record found is
  /// in memory.
  std::int64_t FindLogonRecord(std::int64_t n, Position where);

  /// Record n as exactly 64 bytes: the file's bytes within the length taken
  /// at the open, zero bytes beyond it, and zero bytes for whatever a read
  /// did not deliver (the file shrank).  The view stays valid until the next
  /// call that may read.  n below 1, or past the largest offset a file can
  /// have: error 63.  A record not yet in memory is read with its block, and
  /// a failure of that read ends the run at `where`.
  std::string_view ReadLogRecord(std::int64_t n, Position where);

 private:
  // Where the log ends in a part record that grows while the run looks
  // (a board still writing it in pieces), waits until the record is
  // whole, for kLongestRecordWait at most, and takes the length then.
  void WaitForAWholeRecord();
  // Whether record n is in memory.
  bool Holds(std::int64_t n) const;

  // Reads the block that holds the record at `record_offset`.
  void ReadBlock(std::int64_t record_offset, Position where);

  text::FileTable& files_;
  int file_number_;
  std::int64_t length_ = 0;
  // A record's bytes, on a cache line of their own: the system copied a
  // block into a buffer that began elsewhere in a line half as fast.
  struct alignas(kRecordSize) RecordBytes {
    char bytes[kRecordSize];
  };
  char* Bytes() { return buffer_.data()->bytes; }

  // The records in memory: file bytes buffer_offset_ onwards, buffer_size_
  // of them (whole records), at the start of buffer_.
  std::vector<RecordBytes> buffer_;
  std::int64_t buffer_offset_ = 0;
  std::size_t buffer_size_ = 0;
  std::size_t next_block_size_ = kFirstBlockSize;
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LOG_H_

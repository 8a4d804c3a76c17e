// The caller log, read as fixed 64-byte records.
//
// The board appends a text record for every logon and event; record n,
// counting from 1, is bytes (n - 1) * 64 to n * 64 - 1 of the file.  The last
// record may be partial.  The log's length is taken once, at the open: bytes
// the board appends while the scan runs are never read, and a record reads
// as zero bytes wherever it lies beyond that length.
//
// The scan goes from the last record down, so the log is read backwards in
// blocks: a block ends at a record the scan asks for and holds the records
// below it, and the next block lies right below it, so the log is never read
// whole and a scan reads no byte of it twice.  Nothing is ever written to it.
#ifndef SRC_CALLERLOG_CALLER_LOG_H_
#define SRC_CALLERLOG_CALLER_LOG_H_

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
/// run needs one or two blocks, so it starts small; the longest scan (32,767
/// records) then takes 36 reads instead of 512 of 4 KiB, about a fifth less
/// time.  Blocks over 64 KiB were no faster: their buffer is mapped afresh.
inline constexpr std::size_t kFirstBlockSize = 4096;
inline constexpr std::size_t kLargestBlockSize = 65536;

class CallerLog {
 public:
  /// `files` must outlive the log.
  explicit CallerLog(text::FileTable& files) : files_(files) {}
  CallerLog(const CallerLog&) = delete;
  CallerLog& operator=(const CallerLog&) = delete;

  /// Opens the log read-only as file number 1, excluding no other program (a
  /// missing log is first created empty), and takes its length.
  void Open(const text::FileName& name);

  /// The log's length in bytes when it was opened (0 for a device).
  std::int64_t Length() const { return length_; }

  /// Record n as exactly 64 bytes: the file's bytes within the length taken
  /// at the open, zero bytes beyond it, and zero bytes for whatever a read
  /// did not deliver (the file shrank).  The view stays valid until the next
  /// ReadLogRecord.  n below 1, or an offset beyond 32 bits: error 63.  A
  /// record not yet in memory is read with its block, and a failure of that
  /// read ends the run at `where`.
  std::string_view ReadLogRecord(std::int32_t n, Position where);

 private:
  // Reads the block that holds the record at `record_offset`.
  void ReadBlock(std::int64_t record_offset, Position where);

  text::FileTable& files_;
  std::int64_t length_ = 0;
  // The records in memory: file bytes buffer_offset_ onwards, buffer_size_
  // of them (whole records), at the start of buffer_.
  std::vector<char> buffer_;
  std::int64_t buffer_offset_ = 0;
  std::size_t buffer_size_ = 0;
  std::size_t next_block_size_ = kFirstBlockSize;
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LOG_H_

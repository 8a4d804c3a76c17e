// The caller log, read as fixed 64-byte records.
//
// The board appends a text record for every logon and event; record n,
// counting from 1, is bytes (n - 1) * 64 to n * 64 - 1 of the file.  The last
// record may be partial.  Records are read one at a time at their absolute
// position, so the log is never read whole and the board may append to it
// while the scan runs.  Nothing is ever written to it.
#ifndef SRC_CALLERLOG_CALLER_LOG_H_
#define SRC_CALLERLOG_CALLER_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "run/program_position.h"
#include "text/file_table.h"

namespace callerlog {

inline constexpr int kRecordSize = 64;

class CallerLog {
 public:
  /// `files` must outlive the log.
  explicit CallerLog(text::FileTable& files) : files_(files) {}

  /// Opens the log read-only as file number 1, excluding no other program;
  /// a missing log is first created empty.
  void Open(const text::FileName& name);

  /// The log's length in bytes now, asked of the file system (0 for a
  /// device).
  std::int64_t Length();

  /// Record n as exactly 64 bytes, as they are in the file, with zero bytes
  /// where the file ends.  n below 1, or an offset beyond 32 bits: error 63.
  std::string ReadLogRecord(std::int32_t n, Position where);

 private:
  text::FileTable& files_;
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LOG_H_

#include "callerlog/caller_log.h"

#include <cstdint>
#include <limits>

#include "run/run_error.h"
#include "text/file_numbers.h"

namespace callerlog {

void CallerLog::Open(const text::FileName& name) {
  files_.OpenRecordInput(name, text::kCallerLogFileNumber, Position::kLogOpen);
}

std::int64_t CallerLog::Length() {
  return files_.Length(text::kCallerLogFileNumber, Position::kLogLength);
}

std::string CallerLog::ReadLogRecord(std::int32_t n, Position where) {
  if (n < 1) RunError(63, where);
  const std::int64_t offset = (static_cast<std::int64_t>(n) - 1) * kRecordSize;
  if (offset > std::numeric_limits<std::uint32_t>::max()) RunError(63, where);
  // Zero-filled first, so a short read at the end of the file leaves zero
  // bytes and nothing of an earlier record survives.
  std::string record(kRecordSize, '\0');
  files_.ReadAt(text::kCallerLogFileNumber, offset, record.data(), kRecordSize,
                where);
  return record;
}

}  // namespace callerlog

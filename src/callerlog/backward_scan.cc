#include "callerlog/backward_scan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/caller_line.h"
#include "callerlog/caller_log.h"
#include "callerlog/carrier_drop.h"
#include "callerlog/hidden_callers.h"
#include "callerlog/logon_record.h"
#include "text/file_numbers.h"
#include "text/number.h"
#include "text/text.h"

namespace callerlog {

float BackwardScan(text::FileTable& files, console::Console& console,
                   const text::FileName& caller_log, float caller_count,
                   std::string_view pad_spaces,
                   const std::vector<std::string>& hidden_names) {
  CallerLog log(files);
  log.Open(caller_log);
  // The length is taken once: records the board appends while the scan runs
  // are not seen, and those below the start are read at fixed offsets.
  const float record_count = text::StoreSingle(
      text::DivideReal(static_cast<long double>(log.Length()), kRecordSize,
                       Position::kLogRecordCount),
      Position::kLogRecordCount);
  // Rounding, not truncation: a final partial record of 33 to 63 bytes is
  // examined first, one of 1 to 31 bytes never.
  std::int16_t scan_record =
      text::RoundToInt(record_count, Position::kLogScanStart);
  float shown_count = 0;

  while (scan_record >= 1 && shown_count < kListRows) {
    const std::string_view examined =
        log.ReadLogRecord(scan_record, Position::kScanReadExamined);
    // A hidden caller's logon is passed over before the drop check, whose
    // report would name the caller too.
    const bool is_logon = text::TextFind(1, examined, kLogonMarker,
                                         Position::kScanReadExamined) != 0 &&
                          !IsHiddenLogon(examined, hidden_names);
    if (is_logon) {
      // Copied: the reads below may bring in the next block.  Only logons
      // are, so the records between them cost no allocation.
      const std::string record(examined);
      // Below record 3 there is no record two below, so no drop to report.
      const bool dropped = scan_record >= 3 &&
                           ReportCarrierDrop(log, files, console, record,
                                             scan_record, &shown_count);
      if (!dropped) {
        // The record below logon record 1 lies before the log's start and
        // reads like one beyond its end.
        static constexpr char kNoRecord[kRecordSize] = {};
        const std::string_view below =
            scan_record >= 2
                ? log.ReadLogRecord(scan_record - 1, Position::kScanReadBelow)
                : std::string_view(kNoRecord, kRecordSize);
        const std::optional<std::string> line =
            BuildCallerLine(record, below, pad_spaces);
        if (line) {
          console.ShowListLine(shown_count, {*line});
          files.WriteLine(text::kDisplayFileNumber, *line,
                          Position::kScanWriteCallerLine);
          // The logon record and its continuation below it are used up.
          scan_record =
              text::AddInt16(scan_record, -2, Position::kScanStepBack);
          // "At least", not "equal": a drop line at the stopping row, or a
          // negative or fractional count, must not run the scan on through
          // the whole log.
          if (shown_count >= caller_count) break;
          shown_count =
              text::StoreSingle(shown_count + 1.0L, Position::kScanShownCount);
          continue;
        }
      }
    }
    scan_record = text::AddInt16(scan_record, -1, Position::kScanStepBack);
  }
  return shown_count;
}

}  // namespace callerlog

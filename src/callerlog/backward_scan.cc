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
#include "callerlog/list_output.h"
#include "text/number.h"

namespace callerlog {
namespace {

// The caller line of the logon at record `logon_record`, or nothing when a
// drop report was made for it or it was declined.
std::optional<std::string> LineOfLogon(CallerLog& log, ListOutput& list,
                                       console::Console& console,
                                       std::int64_t logon_record,
                                       std::string_view pad_spaces,
                                       float* shown_count) {
  // Copied: the reads below may bring in the next block.  Only logons are,
  // so the records between them cost no allocation.
  const std::string logon(
      log.ReadLogRecord(logon_record, Position::kScanReadExamined));
  // Below record 3 there is no record two below, so no drop to report.
  if (logon_record >= 3 &&
      ReportCarrierDrop(log, list, console, logon, logon_record, shown_count)) {
    return std::nullopt;
  }
  // The record below logon record 1 lies before the log's start and reads
  // like one beyond its end.
  static constexpr char kNoRecord[kRecordSize] = {};
  const std::string_view below =
      logon_record >= 2
          ? log.ReadLogRecord(logon_record - 1, Position::kScanReadBelow)
          : std::string_view(kNoRecord, kRecordSize);
  return BuildCallerLine(logon, below, pad_spaces);
}

}  // namespace

float BackwardScan(text::FileTable& files, console::Console& console,
                   const text::FileName& caller_log, float caller_count,
                   std::string_view pad_spaces,
                   const std::vector<std::string>& hidden_names,
                   std::vector<ListLine>* listed) {
  CallerLog log(files);
  ListOutput list(files, listed != nullptr);
  log.Open(caller_log);
  // The length is taken once: records the board appends while the scan runs
  // are not seen, and those below the start are read at fixed offsets.
  std::int64_t scan_record = log.LastRecord();
  float shown_count = 0;

  while (shown_count < kListRows) {
    // Records without a logon are passed over a block at a time: each would
    // only step the scan down by one.
    scan_record =
        log.FindLogonRecord(scan_record, Position::kScanReadExamined);
    if (scan_record == 0) break;
    // A hidden caller's logon is passed over before the drop check, whose
    // report would name the caller too.
    if (!IsHiddenLogon(
            log.ReadLogRecord(scan_record, Position::kScanReadExamined),
            hidden_names)) {
      const std::optional<std::string> line = LineOfLogon(
          log, list, console, scan_record, pad_spaces, &shown_count);
      if (line) {
        console.ShowListLine(shown_count, {*line});
        list.WriteCallerLine(*line, Position::kScanWriteCallerLine);
        // The logon record and its continuation below it are used up.
        scan_record -= 2;
        // "At least", not "equal": a drop line at the stopping row, or a
        // negative or fractional count, must not run the scan on through
        // the whole log.
        if (shown_count >= caller_count) break;
        shown_count =
            text::StoreSingle(shown_count + 1.0L, Position::kScanShownCount);
        continue;
      }
    }
    // A record passed over, a drop report or a declined logon: the scan
    // steps down by one.
    --scan_record;
  }
  if (listed != nullptr) *listed = list.TakeLines();
  return shown_count;
}

}  // namespace callerlog

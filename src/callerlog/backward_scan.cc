#include "callerlog/backward_scan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "callerlog/caller_line.h"
#include "callerlog/caller_log.h"
#include "callerlog/carrier_drop.h"
#include "callerlog/hidden_callers.h"
#include "console/console.h"
#include "text/number.h"

namespace callerlog {
namespace {

// The record below logon record 1 lies before the log's start and reads
// like one beyond its end.
constexpr char kNoRecord[kRecordSize] = {};

// The entry of the logon at record `logon_record`, or nothing when it was
// declined.  Its row is left to the caller.  A logon that breaks the layout
// ends the run with the record's number and the scan's first.
std::optional<ListEntry> EntryOfLogon(CallerLog& log, std::int64_t logon_record,
                                      std::int64_t last_record,
                                      const SpeedNames& speed_names) {
  // Copied in place: the reads below may bring in the next block.
  char logon_bytes[kRecordSize];
  const std::string_view read =
      log.ReadLogRecord(logon_record, Position::kScanReadExamined);
  std::copy_n(read.data(), kRecordSize, logon_bytes);
  const std::string_view logon(logon_bytes, kRecordSize);
  BrokenRecord at;
  at.record = logon_record;
  at.last_record = last_record;
  ListEntry entry;
  // Below record 3 there is no record two below, so no drop to report.
  if (logon_record >= 3) {
    if (std::optional<std::string> name = DroppedCarrierName(log, logon, at)) {
      entry.is_dropped_carrier = true;
      entry.dropped_name = std::move(*name);
      return entry;
    }
  }
  const std::string_view below =
      logon_record >= 2
          ? log.ReadLogRecord(logon_record - 1, Position::kScanReadBelow)
          : std::string_view(kNoRecord, kRecordSize);
  std::optional<CallerFields> caller = ParseCallerFields(logon, below, at);
  if (!caller) return std::nullopt;
  NameTheSpeed(speed_names, &*caller);
  entry.line = LayOutCallerLine(*caller);
  entry.caller = std::move(*caller);
  return entry;
}

}  // namespace

int MostLinesListed(float caller_count) {
  int lines = 1;
  while (lines < console::kListRows &&
         !EndsTheList(static_cast<float>(lines - 1), caller_count)) {
    ++lines;
  }
  return lines;
}

void BackwardScan(text::FileTable& files, const text::FileName& caller_log,
                  int file_number, float caller_count,
                  const std::vector<std::string>& hidden_names,
                  CallerList* list, const SpeedNames& speed_names) {
  CallerLog log(files, file_number);
  log.Open(caller_log);
  // The length is taken once: records the board appends while the scan runs
  // are not seen, and those below the start are read at fixed offsets.
  std::int64_t scan_record = log.LastRecord();
  list->last_record = scan_record;
  float shown_count = 0;

  while (shown_count < console::kListRows) {
    // Records without a logon are passed over a block at a time: each would
    // only step the scan down by one.
    scan_record = log.FindLogonRecord(scan_record, Position::kScanReadExamined);
    if (scan_record == 0) break;
    // A hidden caller's logon is passed over before the drop check, whose
    // report would name the caller too.
    std::optional<ListEntry> entry;
    if (!IsHiddenLogon(
            log.ReadLogRecord(scan_record, Position::kScanReadExamined),
            hidden_names)) {
      entry = EntryOfLogon(log, scan_record, list->last_record, speed_names);
    }
    if (!entry) {
      // A record passed over or a declined logon: one step down.
      --scan_record;
      continue;
    }
    entry->row = text::RoundToInt(console::kFirstListRow + shown_count,
                                  Position::kListRow);
    const bool is_caller = !entry->is_dropped_carrier;
    list->entries.push_back(std::move(*entry));
    // A caller line uses up the logon record and its continuation below
    // it; after a drop report the record below is examined next, and no
    // stop test is made.
    scan_record -= is_caller ? 2 : 1;
    if (is_caller && EndsTheList(shown_count, caller_count)) break;
    shown_count =
        text::StoreSingle(shown_count + 1.0L, Position::kScanShownCount);
  }
}

}  // namespace callerlog

// The backward scan of the caller log: from the last record towards record
// 1, every logon record but a hidden caller's becomes an entry of the list,
// a caller or a dropped carrier, until the configured number of callers has
// been listed, the console list is full, or the log's start.
#ifndef SRC_CALLERLOG_BACKWARD_SCAN_H_
#define SRC_CALLERLOG_BACKWARD_SCAN_H_

#include <string>
#include <vector>

#include "callerlog/caller_list.h"
#include "text/file_table.h"

namespace callerlog {

/// The scan's stop rule: whether the list ends with a caller line that
/// `shown_count` lines came before, for the configured `caller_count`.
/// "At least", not "equal": a drop line at the stopping row, or a negative
/// or fractional count, must not run the scan on through the whole log.
inline bool EndsTheList(float shown_count, float caller_count) {
  return shown_count >= caller_count;
}

/// The most lines a scan lists for `caller_count`, by the stop rule and the
/// console's rows: N + 1 for a whole count N from 0 to 20.
int MostLinesListed(float caller_count);

/// Opens the caller log, looked up as `caller_log`, as `file_number` (it
/// stays open until the run closes its files) and scans it into `*list`,
/// entry by entry as they are found.  The logons of `hidden_names` (see
/// IsHiddenLogon) are passed over as records without a logon; a caller's
/// speed is named by `speed_names` (NameTheSpeed).
void BackwardScan(text::FileTable& files, const text::FileName& caller_log,
                  int file_number, float caller_count,
                  const std::vector<std::string>& hidden_names,
                  CallerList* list, const SpeedNames& speed_names = {});

}  // namespace callerlog

#endif  // SRC_CALLERLOG_BACKWARD_SCAN_H_

// The backward scan of the caller log: from the last record towards record
// 1, every logon record but a hidden caller's becomes a caller line (or a
// drop report) on the console list and in the display file, until the
// configured number of callers has been listed, the console list is full, or
// the log's start.
#ifndef SRC_CALLERLOG_BACKWARD_SCAN_H_
#define SRC_CALLERLOG_BACKWARD_SCAN_H_

#include <string>
#include <string_view>
#include <vector>

#include "callerlog/list_line.h"
#include "console/console.h"
#include "text/file_table.h"

namespace callerlog {

/// The console list has rows 5 to 25; the scan ends once it is full.
inline constexpr int kListRows = 21;

/// Opens the caller log, looked up as `caller_log`, as file number 1 (it stays
/// open for the trailer's close) and scans it; the display file must be open as
/// file number 2.  `caller_count` is the configured count: the scan stops
/// after a caller line once the lines shown reach it, so a count of N lists
/// N + 1 lines.  The logons of `hidden_names` (see IsHiddenLogon) are
/// passed over as records without a logon.  Returns the final ShownCount:
/// the lines shown, less the one after which the count stopped the scan.
/// `*listed`, when given, gets the list lines as the display file got them.
float BackwardScan(text::FileTable& files, console::Console& console,
                   const text::FileName& caller_log, float caller_count,
                   std::string_view pad_spaces,
                   const std::vector<std::string>& hidden_names,
                   std::vector<ListLine>* listed = nullptr);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_BACKWARD_SCAN_H_

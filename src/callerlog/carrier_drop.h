// The carrier-drop report: a logon whose record two below shows
// "Carrier dropped" is reported as a dropped carrier instead of a caller.
#ifndef SRC_CALLERLOG_CARRIER_DROP_H_
#define SRC_CALLERLOG_CARRIER_DROP_H_

#include <cstdint>
#include <string_view>

#include "callerlog/caller_log.h"
#include "callerlog/list_output.h"
#include "console/console.h"
#include "text/file_table.h"

namespace callerlog {

/// Looks at the record two below logon record `scan_record` (which must be
/// 3 or more), whose 64 bytes the scan hands over as `logon`.  When it holds
/// "Carrier dropped": shows the drop message where the cursor stands, writes
/// the drop line to the display file, puts the drop list line at row
/// 5 + *shown_count, raises *shown_count and returns true.  Otherwise does
/// nothing and returns false.
bool ReportCarrierDrop(CallerLog& log, ListOutput& list,
                       console::Console& console, std::string_view logon,
                       std::int64_t scan_record, float* shown_count);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CARRIER_DROP_H_

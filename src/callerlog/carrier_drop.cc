#include "callerlog/carrier_drop.h"

#include <string>
#include <string_view>

#include "callerlog/logon_record.h"
#include "text/number.h"
#include "text/text.h"

namespace callerlog {

bool ReportCarrierDrop(CallerLog& log, ListOutput& list,
                       console::Console& console, std::string_view logon,
                       std::int64_t scan_record, float* shown_count) {
  const std::string_view two_below =
      log.ReadLogRecord(scan_record - 2, Position::kDropReadBelow);
  if (text::TextFind(1, two_below, "Carrier dropped", Position::kDropFind) ==
      0) {
    return false;
  }
  const int marker =
      text::TextFind(1, logon, kLogonMarker, Position::kDropFind);
  // The text before "on at" less its last byte, normally the space before
  // the marker.  A record that begins with "on at" asks for -1 bytes here.
  const std::string drop_name =
      text::TextLeft(logon, marker - 2, Position::kDropName);

  console.PrintText(drop_name);
  console.PrintText(" dropped carrier!");
  console.PrintLineEnd();
  list.WriteDropLine(
      text::TextConcat(drop_name, " DROPPED CARRIER!!", Position::kDropMessage),
      drop_name, Position::kDropWriteLine);
  console.ShowListLine(*shown_count, {drop_name, " dropped carrier"});
  *shown_count =
      text::StoreSingle(*shown_count + 1.0L, Position::kScanShownCount);
  return true;
}

}  // namespace callerlog

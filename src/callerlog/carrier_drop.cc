#include "callerlog/carrier_drop.h"

#include <string>
#include <string_view>

#include "callerlog/logon_record.h"
#include "text/text.h"

namespace callerlog {

std::optional<std::string> DroppedCarrierName(CallerLog& log,
                                              std::string_view logon,
                                              BrokenRecord at) {
  const std::string_view two_below =
      log.ReadLogRecord(at.record - 2, Position::kDropReadBelow);
  if (text::TextFind(1, two_below, "Carrier dropped", Position::kDropFind) ==
      0) {
    return std::nullopt;
  }
  const int marker =
      text::TextFind(1, logon, kLogonMarker, Position::kDropFind);
  // A record that begins with "on at" asks for -1 bytes here.
  if (marker < 2) {
    FailureDetail detail;
    at.rule = "a dropped carrier's logon record begins with \"on at\"";
    detail.record = at;
    RunError(ErrorNumber::kBadArgument, Position::kDropName, detail);
  }
  return text::TextLeft(logon, marker - 2, Position::kDropName);
}

}  // namespace callerlog

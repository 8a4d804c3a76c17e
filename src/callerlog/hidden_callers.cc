/*
 * Decides whether a logon is hidden by cutting the name out of the record and comparing it with
 * the hidden names until one matches.
 */
#include "callerlog/hidden_callers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/logon_record.h"
#include "platform/ascii.h"

namespace callerlog {

bool IsHiddenLogon(std::string_view logon_record,
                   const std::vector<std::string>& hidden_names) {
  if (hidden_names.empty()) return false;
  const std::size_t marker = logon_record.find(kLogonMarker);
  if (marker == std::string_view::npos) return false;
  // A record that begins with "on at" gives an empty name, which no non-empty hidden name equals.
  const std::string_view name =
      CutTrailingSpaces(logon_record.substr(0, marker));
  return std::any_of(hidden_names.begin(), hidden_names.end(),
                     [name](const std::string& hidden_name) {
                       return platform::EqualIgnoringAsciiCase(name,
                                                               hidden_name);
                     });
}

}  // namespace callerlog

// Callers the sysop leaves out of the list (the sysop, say): a logon of a
// hidden caller is passed over as a record without a logon, so it shows
// nowhere, not even as a dropped carrier, and uses up none of the count.
#ifndef SRC_CALLERLOG_HIDDEN_CALLERS_H_
#define SRC_CALLERLOG_HIDDEN_CALLERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace callerlog {

/// Whether `logon_record` is the logon of a hidden caller: its text before
/// its first "on at", less the spaces (code 32 only) at its end, equals one
/// of `hidden_names`.  Letters A-Z and a-z match without regard to case;
/// every other byte, leading spaces included, must be the same.  A record
/// without "on at" is never hidden.
bool IsHiddenLogon(std::string_view logon_record,
                   const std::vector<std::string>& hidden_names);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_HIDDEN_CALLERS_H_

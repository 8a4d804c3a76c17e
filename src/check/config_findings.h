// What a check says of the configuration as a whole, beside its file and
// its items: how it begins and what follows its fifth item.
#ifndef SRC_CHECK_CONFIG_FINDINGS_H_
#define SRC_CHECK_CONFIG_FINDINGS_H_

#include <string>
#include <vector>

#include "check/findings.h"

namespace check {

/// "configuration: begins with a UTF-8 byte order mark: save it without
/// one", a likely mistake, where the items as read (`items`) show one.
void DescribeByteOrderMark(const std::vector<std::string>& items,
                           Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_CONFIG_FINDINGS_H_

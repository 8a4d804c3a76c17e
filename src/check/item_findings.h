// What a check says of the configuration's two counts, and of an item the
// configuration fails to give.
#ifndef SRC_CHECK_ITEM_FINDINGS_H_
#define SRC_CHECK_ITEM_FINDINGS_H_

#include <optional>
#include <string>

#include "check/findings.h"
#include "failure/run_error.h"
#include "run/config_items.h"

namespace check {

/// The line of AppendCount for a plain count (one that is not plain is a
/// likely mistake, told by the table of them); `failure`, when storing it
/// failed.
void DescribeNumber(const run::ConfigItem& item, const std::string& text,
                    const std::optional<RunFailure>& failure,
                    Findings* findings);

/// An item the configuration failed to give: `failure` says why.
void DescribeMissingItem(const run::ConfigItem& item, const RunFailure& failure,
                         Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_ITEM_FINDINGS_H_

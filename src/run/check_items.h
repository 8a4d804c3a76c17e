// The findings of a check (node_check.h) about the configuration's two
// numbers, and about an item the configuration fails to give.
#ifndef SRC_RUN_CHECK_ITEMS_H_
#define SRC_RUN_CHECK_ITEMS_H_

#include <optional>
#include <string>

#include "failure/run_error.h"
#include "run/check_findings.h"

namespace run {

/// The caller count (item 4) or the blank-line count (item 5) as read from
/// `text`, the number it reads as where the text is not plainly a number (a
/// likely mistake), and for the caller count how many lines a run lists at
/// most; `failure`, when storing it failed.
void DescribeNumber(int item, const std::string& text,
                    const std::optional<RunFailure>& failure,
                    Findings* findings);

/// Item `item` (1 to 5), which the configuration failed to give: `failure`
/// says why.
void DescribeMissingItem(int item, const RunFailure& failure,
                         Findings* findings);

}  // namespace run

#endif  // SRC_RUN_CHECK_ITEMS_H_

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

/// "caller count (item 4): 10: a run lists up to 11 lines": a count, the
/// caller count or the blank-line count, as read from `text` (which a run
/// could store):
/// where the text is not a plain whole number (digits alone), what a run
/// makes of it, a likely mistake: that it is no number (0), what it reads
/// as when more follows the number, that it is below 0 or not whole, or
/// what a sign, an exponent or a radix makes it.  Then, by the run's own
/// rules, how many lines the caller count lets a run list (the scan's stop
/// rule), and how many blank lines a run writes for a blank-line count
/// that is not plain, or that rounding it fails.  True when the text is
/// plain.
bool AppendCount(const run::ConfigItem& item, const std::string& text,
                 ReportText* line);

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

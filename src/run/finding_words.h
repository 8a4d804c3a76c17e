// The words a finding of a node's set-up is told in, whether a run warns of
// it (run/likely_mistakes.h) or a check names it: an error, a file, an item
// of the configuration and what a run makes of a count.
#ifndef SRC_RUN_FINDING_WORDS_H_
#define SRC_RUN_FINDING_WORDS_H_

#include <string>

#include "failure/error_number.h"
#include "failure/position.h"
#include "run/config_items.h"
#include "run/report_text.h"

namespace run {

/// "error 53 (file not found)".
void AppendError(ErrorNumber error, ReportText* line);

/// "caller log: ", a line about the file of `role`.
void BeginLine(FileRole role, ReportText* line);

/// "caller count (item 4): ", a line about `item`.
void BeginItem(const ConfigItem& item, ReportText* line);

/// "caller count (item 4): " and what a run makes of the count's `text`
/// (what it reads it as, the lines it lists or the blank lines it writes);
/// true where the text is digits alone, which says what it means.
bool AppendCount(const ConfigItem& item, const std::string& text,
                 ReportText* line);

}  // namespace run

#endif  // SRC_RUN_FINDING_WORDS_H_

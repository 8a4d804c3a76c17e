// What a check says of the board's own texts (run/board_texts.h).
#ifndef SRC_CHECK_TEXT_FINDINGS_H_
#define SRC_CHECK_TEXT_FINDINGS_H_

#include "check/findings.h"
#include "run/command_line.h"
#include "run/settings.h"

namespace check {

/// One line for each of the four texts a run would use, in quotes, and
/// where it comes from (AppendOrigin): "board text TOLV_FILE_CONTACT:
/// "Call 555-0100" (/etc/default/tolv, line 24)".  A text still the
/// build's placeholder says so, and where to set the board's own.
void DescribeBoardTexts(const run::Settings& settings, Findings* findings);

/// One line for each caller a run would hide, and where the name came
/// from: "hidden caller: "SYSOP" (TOLV_HIDE)", or "(--hide)".
void DescribeHiddenCallers(const run::CommandLine& command_line,
                           Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_TEXT_FINDINGS_H_

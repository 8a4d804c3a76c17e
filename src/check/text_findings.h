// What a check says of the board's own texts (run/board_texts.h).
#ifndef SRC_CHECK_TEXT_FINDINGS_H_
#define SRC_CHECK_TEXT_FINDINGS_H_

#include "check/findings.h"
#include "platform/environment.h"
#include "run/command_line.h"

namespace check {

/// One line for each of the four texts a run would use, in quotes, and
/// whether it comes from its environment variable or is built in:
/// "board text TOLV_FILE_CONTACT: "Call 555-0100" (built in)".
void DescribeBoardTexts(const platform::Environment& environment,
                        Findings* findings);

/// One line for each caller a run would hide, and where the name came
/// from: "hidden caller: "SYSOP" (TOLV_HIDE)", or "(--hide)".
void DescribeHiddenCallers(const run::CommandLine& command_line,
                           Findings* findings);

}  // namespace check

#endif  // SRC_CHECK_TEXT_FINDINGS_H_

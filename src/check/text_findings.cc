/*
 * Asks run::ChooseBoardTexts which texts apply in the given environment and adds a finding for
 * each, in the order returned. The text is escaped because it stands between quotes in the line.
 */
#include "check/text_findings.h"

#include "run/board_texts.h"

namespace check {

void DescribeBoardTexts(const platform::Environment& environment,
                        Findings* findings) {
  for (const run::ChosenText& chosen : run::ChooseBoardTexts(environment)) {
    ReportText line;
    line.Append("board text ");
    line.Append(chosen.variable);
    line.Append(": \"");
    line.AppendEscaped(chosen.text);
    line.Append(chosen.is_from_environment ? "\" (from the environment)"
                                           : "\" (built in)");
    findings->Add(line);
  }
}

}  // namespace check
